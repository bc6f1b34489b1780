// library/3dvisual/terrain.cpp
#include "library/3dvisual/terrain.h"

#include <algorithm>
#include <cstdlib>

namespace skarn {

// Holds the terrain grid and answers questions about height, diagonal and sea level from it. World
// positions are shifted down to cell indices, and post heights in feet are scaled to world units.
// Nothing here fills the grid, so the answers mean something only after initialise_terrain has
// succeeded. Positions and posts off the map read as height 0, which walk_terrain relies on to
// treat them as sea.
terrain_grid_post terrain_grid[terrain_grid_size * terrain_grid_size];
int32_t max_terrain_elevation;
int32_t max_sector_terrain_elevation[64 * 64];
terrain_texture terrain_detailed_textures[max_terrain_textures];
int32_t terrain_texture_count;
int32_t micro_texture_offset = -1;

// 2^28 - 1, the last unit of 256 cells of 2^20. A position on the map has a cell index of at most
// 255, so the i + 1 and j + 1 posts always exist.
static constexpr int32_t map_limit = 0x0FFFFFFF;
static constexpr int32_t cell_span = 1 << terrain_post_shift;

static bool on_map(int32_t x, int32_t y)
{
    return x >= 0 && x <= map_limit && y >= 0 && y <= map_limit;
}

static bool post_exists(int32_t gx, int32_t gy)
{
    return gx >= 0 && gx < terrain_grid_size && gy >= 0 && gy < terrain_grid_size;
}

static int32_t post_height(int32_t gx, int32_t gy)
{
    // A post spacing of 2^20 units is 4,096 feet, so a foot is 256 units.
    return grid_post(gx, gy).elevation * 256;
}

const triangle_corners& cell_triangle(bool crease, int32_t second)
{
    // P00 (0, 0), P10 (1, 0), P01 (0, 1), P11 (1, 1).
    static const triangle_corners table[2][2] = {
        {{{1, 0, 0}, {0, 0, 1}}, {{0, 1, 1}, {1, 1, 0}}},   // clear: P10 P00 P01, P01 P11 P10
        {{{0, 0, 1}, {0, 1, 1}}, {{1, 1, 0}, {1, 0, 0}}},   // set: P00 P01 P11, P11 P10 P00
    };
    return table[crease ? 1 : 0][second ? 1 : 0];
}

int32_t get_terrain_elevation(int32_t x, int32_t y)
{
    if (!on_map(x, y))
        return 0;
    int32_t i = x >> terrain_post_shift, j = y >> terrain_post_shift;
    int32_t fx = x & (cell_span - 1), fy = y & (cell_span - 1);
    int32_t e00 = post_height(i, j), e10 = post_height(i + 1, j);
    int32_t e01 = post_height(i, j + 1), e11 = post_height(i + 1, j + 1);
    int32_t a, px, py, d, u;
    // Both diagonals are reduced to one case: A and D are the ends of the diagonal, px and py the
    // other two corners, and u and v the distances from A.
    if (grid_post(i, j).flags & post_crease) {
        a = e00, px = e10, py = e01, d = e11, u = fx;
    } else {
        // The cell mirrored in x, so that its diagonal again runs from A to D.
        a = e10, px = e00, py = e11, d = e01, u = cell_span - fx;
    }
    int32_t v = fy;
    int32_t m = std::max(u, v), n = std::min(u, v);
    int32_t b = u >= v ? px : py;
    // Exactly on A the height is A's own, and the division below would be by zero.
    if (m == 0)
        return a;
    // A line from A through the point meets the far side B-D at height t; the result lies m / 2^20
    // of the way from A to t. With A 0, B 256, D 768, u half a cell and v a quarter, t is 512 and
    // the height 256.
    int64_t t = b + int64_t{n} * (d - b) / m;
    return static_cast<int32_t>(a + ((int64_t{m} * (t - a)) >> terrain_post_shift));
}

int32_t get_approx_terrain_elevation(int32_t x, int32_t y)
{
    if (!on_map(x, y))
        return 0;
    int32_t i = x >> terrain_post_shift, j = y >> terrain_post_shift;
    // A flat triangle never rises above its corners, so this is an upper bound for
    // get_terrain_elevation in the cell.
    return std::max({post_height(i, j), post_height(i + 1, j), post_height(i, j + 1), post_height(i + 1, j + 1)});
}

int32_t get_max_sector_terrain_elevation(int32_t x, int32_t y)
{
    if (!on_map(x, y))
        return 0;
    // A sector is four cells, 2^22 units, on a side, so both indices run 0..63.
    return max_sector_terrain_elevation[(x >> 22) * 64 + (y >> 22)];
}

int32_t get_gridpost_elevation(int32_t gx, int32_t gy)
{
    return post_exists(gx, gy) ? post_height(gx, gy) : 0;
}

int32_t get_gridpost_crease(int32_t gx, int32_t gy)
{
    return post_exists(gx, gy) && (grid_post(gx, gy).flags & post_crease) ? 1 : 0;
}

int32_t generate_map_scores(int32_t base, int32_t gx, int32_t gy)
{
    int32_t elevation = post_exists(gx, gy) ? grid_post(gx, gy).elevation : 0;
    int64_t d = int64_t{elevation} - base;
    if (d <= 0)
        return 0;
    double score = static_cast<double>(d) * (1.0 / 15000.0) * 99.0;
    // The fraction is cut off: 7,500 feet above base scores 49.5, giving 49.
    return score >= 99.0 ? 99 : static_cast<int32_t>(score);
}

// Along the line between the two cells, one step along its longer axis at a time.
void next_step(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step, int32_t* x, int32_t* y)
{
    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) {
        *x = x0;
        *y = y0;
        return;
    }
    // Rounded to the nearest cell, halves away from the start.
    auto along = [&](int32_t start, int32_t delta) {
        // Doubling both parts lets half a cell be added in whole numbers. From (0, 0) to (4, 2),
        // step 1 gives y = (4 + 4) / 8 = 1, the half rounded away from the start.
        int64_t num = int64_t{delta} * step * 2;
        int64_t q = (num + (num >= 0 ? steps : -steps)) / (2 * int64_t{steps});
        return static_cast<int32_t>(start + q);
    };
    *x = along(x0, dx);
    *y = along(y0, dy);
}

// Cells off the map count as sea.
static bool cell_at_sea_level(int32_t gx, int32_t gy)
{
    return get_gridpost_elevation(gx, gy) == 0 && get_gridpost_elevation(gx + 1, gy) == 0 &&
           get_gridpost_elevation(gx, gy + 1) == 0 && get_gridpost_elevation(gx + 1, gy + 1) == 0;
}

int32_t walk_terrain(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t gx0 = x0 >> terrain_post_shift, gy0 = y0 >> terrain_post_shift;
    int32_t gx1 = x1 >> terrain_post_shift, gy1 = y1 >> terrain_post_shift;
    int32_t steps = std::max(std::abs(gx1 - gx0), std::abs(gy1 - gy0));
    int32_t gx = gx0, gy = gy0;
    // Both end cells are tested.
    for (int32_t step = 0; step <= steps; step++) {
        if (!cell_at_sea_level(gx, gy))
            return 0;
        // Each cell is worked out from the fixed start, so rounding errors do not add up. The last
        // pass computes a cell beyond the end that is never tested.
        next_step(gx0, gy0, gx1, gy1, step + 1, &gx, &gy);
    }
    return 1;
}

} // namespace skarn
