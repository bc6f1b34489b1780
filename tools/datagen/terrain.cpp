// tools/datagen/terrain.cpp
#include "tools/datagen/terrain.h"
#include "tools/datagen/shape_variants.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/datagen/art.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/picture.h"
#include "tools/datagen/war_zones.h"
#include "tools/datagen/world_art.h"

namespace datagen {

// Builds two height grids, an island in a flat sea and rolling hills, and writes them with their
// textures into three zone folders. Heights must be set first, because finish_grid derives
// creases, texture numbers and normals from them; grid_file then turns the finished posts into
// bytes. A post also carries the data of the cell that starts at it, so 257 posts a side make 256
// cells. A failed save makes the result false, but the remaining files are still attempted.
constexpr int32_t posts = 257;
constexpr double post_feet = 4096.0;

struct post_data {
    int32_t feet = 0;
    bool crease = false;
    // One number for each triangle of the cell starting at this post. Posts in the last row and
    // column start no cell and keep the sea default.
    uint8_t texture[2] = {terrain_texture_sea, terrain_texture_sea};
    // A running sum of unit triangle normals; grid_file brings it back to unit length.
    double normal[3] = {0, 0, 0};
};

using grid = std::vector<post_data>;

// Posts with the same x lie together, and grid_file writes them in that order. Both indices must
// be 0 to 256: a y of 257 would land on the first post of the next x.
static post_data& at(grid& g, int32_t x, int32_t y)
{
    return g[static_cast<size_t>(x) * posts + y];
}

static uint32_t next_random(uint32_t* seed)
{
    *seed = *seed * 1103515245u + 12345u;
    return (*seed >> 16) & 0x7FFF;
}

// Tests a cell by its low corner, so the upper bound is exclusive: posts 120 to 136 enclose 16
// cells a side, the last starting at 135.
static bool on_island(int32_t x, int32_t y)
{
    return x >= island_first_post && x < island_last_post && y >= island_first_post && y < island_last_post;
}

// Each hill is a squared-cosine hump, level at its top and at its foot. Where hills overlap the
// higher one wins rather than their sum, so no post rises above the tallest hill. One post from
// the 3,000-foot top with radius 3, the cosine squared is 0.75 and the height 2,250.
static int32_t island_feet(int32_t x, int32_t y)
{
    double feet = 0;
    for (const hill& h : island_hills) {
        double d = std::hypot(x - h.x, y - h.y);
        if (d < h.radius) {
            double c = std::cos(M_PI / 2 * d / h.radius);
            feet = std::max(feet, h.feet * c * c);
        }
    }
    return static_cast<int32_t>(std::lround(feet));
}

static int32_t hills_feet(int32_t x, int32_t y)
{
    // The waves add at most 1,300 feet either way, so heights stay between 200 and 2,800 and no
    // cell counts as sea level.
    double feet = 1500 + 800 * std::sin(x * 0.31) * std::cos(y * 0.23) + 500 * std::sin((x + y) * 0.11);
    return static_cast<int32_t>(std::lround(feet));
}

// Corner offsets of a cell's triangles, as the terrain splits them by the crease bit.
static const int32_t corners[2][2][3][2] = {
    {{{1, 0}, {0, 0}, {0, 1}}, {{0, 1}, {1, 1}, {1, 0}}},
    {{{0, 0}, {0, 1}, {1, 1}}, {{1, 1}, {1, 0}, {0, 0}}},
};

static uint8_t texture_by_height(int32_t highest, bool land)
{
    // Height 0 alone can't tell flat land from water, so the caller decides with the land flag.
    // The limits below belong to the upper band: 800 is already scrub.
    if (highest == 0)
        return land ? terrain_texture_grass : terrain_texture_sea;
    if (highest < 800)
        return terrain_texture_grass;
    if (highest < 1600)
        return terrain_texture_scrub;
    if (highest < 2400)
        return terrain_texture_rock;
    return terrain_texture_snow;
}

// Creases, textures by height and post normals from the triangles around each post.
static void finish_grid(grid& g, bool all_land)
{
    // Stops one short of the last post, since each cell also reads the posts at x + 1 and y + 1.
    // Normals are added to what the posts hold, so a grid must come here once only, with its
    // normals still zero.
    for (int32_t x = 0; x < posts - 1; x++)
        for (int32_t y = 0; y < posts - 1; y++) {
            post_data& p00 = at(g, x, y);
            // Alternates the diagonal like a chessboard, so that slopes don't all lean the same
            // way.
            p00.crease = (x + y) % 2 == 0;
            for (int t = 0; t < 2; t++) {
                const int32_t(*c)[2] = corners[p00.crease][t];
                double v[3][3];
                int32_t highest = 0;
                for (int k = 0; k < 3; k++) {
                    int32_t feet = at(g, x + c[k][0], y + c[k][1]).feet;
                    highest = std::max(highest, feet);
                    // Positions count from the cell's own corner; only differences between them
                    // are used below.
                    v[k][0] = c[k][0] * post_feet;
                    v[k][1] = c[k][1] * post_feet;
                    v[k][2] = feet;
                }
                p00.texture[t] = texture_by_height(highest, all_land || on_island(x, y));
                double a[3], b[3];
                for (int i = 0; i < 3; i++) {
                    a[i] = v[1][i] - v[0][i];
                    b[i] = v[2][i] - v[0][i];
                }
                // The cross product of two edges is perpendicular to the triangle. The corner
                // order makes it point down, so it is turned to face up. Its vertical part is
                // 4,096 squared whatever the heights, so the length is never zero.
                double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                if (n[2] < 0)
                    for (double& e : n)
                        e = -e;
                double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int k = 0; k < 3; k++)
                    for (int i = 0; i < 3; i++)
                        at(g, x + c[k][0], y + c[k][1]).normal[i] += n[i] / length;
            }
        }
}

static std::vector<uint8_t> grid_file(grid& g)
{
    // A post takes 24 bytes, so the file holds 257 x 257 x 24 = 1,585,176 bytes with no header.
    // The grid is left unchanged, which lets the island be written to two zones.
    byte_writer w;
    for (int32_t x = 0; x < posts; x++)
        for (int32_t y = 0; y < posts; y++) {
            const post_data& p = at(g, x, y);
            w.u16le(static_cast<uint32_t>(p.feet));
            w.u8(0);                                    // shade, made at load
            double length = std::sqrt(p.normal[0] * p.normal[0] + p.normal[1] * p.normal[1] +
                                      p.normal[2] * p.normal[2]);
            for (int i = 0; i < 3; i++) {
                double n = length > 0 ? p.normal[i] / length : (i == 2 ? 1.0 : 0.0);
                // A signed byte in which 127 stands for 1.0; a level post gets 0, 0, 127.
                w.u8(static_cast<uint8_t>(static_cast<int8_t>(std::lround(n * 127))));
            }
            for (int i = 6; i < 14; i++)
                w.u8(0);
            // The crease bit sits in byte 14 and must match the diagonal used for the normals and
            // textures.
            w.u8(p.crease ? 0x40 : 0);
            w.u8(0);
            w.u8(p.texture[0]);
            w.u8(p.texture[1]);
            for (int i = 0; i < 3; i++)
                w.u8(230);                              // the lighting colour until a colour map
            for (int i = 0; i < 3; i++)
                w.u8(0);
        }
    return w.data;
}

// 64 x 64 raw pixels in 16-texel squares of two tones.
static std::vector<uint8_t> terrain_texture(uint32_t dark, uint32_t light)
{
    byte_writer w;
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) {
            // At x 20, y 5 the squares are 1 and 0; the odd sum picks the light tone.
            uint32_t c = ((x / terrain_texture_block + y / terrain_texture_block) % 2) ? light : dark;
            w.u8(c >> 16);
            w.u8(c >> 8);
            w.u8(c);
        }
    return w.data;
}

static bool write_war_zone(const std::string& folder, const std::string& zone, grid& g)
{
    std::string dir = zone + "/";
    bool ok = save_file(folder, dir + "NVGRDPST.BIN", grid_file(g));

    // One grey-noise micro texture and the cells' micro-texture numbers.
    uint32_t seed = 25;
    // These pixels are drawn even when the art below replaces them, so the random sequence reaches
    // micro.raw at the same point and that file is the same either way.
    picture noise(64, 64);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) {
            uint32_t grey = 96 + next_random(&seed) % 64;
            noise.set(x, y, grey << 16 | grey << 8 | grey);
        }
    if (presentable_art())
        noise = micro_texture_art(64);
    ok = save_file(folder, dir + "micro0.bmp", write_bmp(noise, bmp_layout{})) && ok;
    byte_writer list;
    list.text("1\r\nmicro0.bmp\r\n");
    ok = save_file(folder, dir + "micro.lst", list.data) && ok;
    std::vector<uint8_t> raw(256 * 256);
    for (uint8_t& b : raw)
        b = static_cast<uint8_t>(next_random(&seed) % 8);
    ok = save_file(folder, dir + "micro.raw", raw) && ok;

    struct named_texture {
        const char* name;
        uint32_t dark, light;
    };
    // The order must follow the terrain_texture_ numbers, because the posts refer to a texture by
    // its place in tertext.lst.
    const named_texture textures[terrain_texture_files] = {
        {"grass.raw", 0x468232, 0x508C3C}, {"scrub.raw", 0x6E783C, 0x788246}, {"rock.raw", 0x827364, 0x8C7D6E},
        {"snow.raw", 0xD7D7E1, 0xE6E6EB}, {"sea.raw", 0x1E468C, 0x235096},
    };
    byte_writer names;
    names.text(std::to_string(terrain_texture_files) + "\r\n");
    for (int32_t i = 0; i < terrain_texture_files; i++) {
        const named_texture& t = textures[i];
        names.text(std::string(t.name) + "\r\n");
        std::vector<uint8_t> pixels = presentable_art() ? terrain_texture_art(i, 64) : terrain_texture(t.dark, t.light);
        ok = save_file(folder, dir + "t24/" + t.name, pixels) && ok;
    }
    ok = save_file(folder, dir + "tertext.lst", names.data) && ok;
    return ok;
}

bool write_terrain(const std::string& folder)
{
    grid island(static_cast<size_t>(posts) * posts);
    // The flat west part keeps its height of 0 and becomes grass through on_island.
    for (int32_t x = island_flat_end_post; x <= island_last_post; x++)
        for (int32_t y = island_first_post; y <= island_last_post; y++)
            at(island, x, y).feet = island_feet(x, y);
    finish_grid(island, false);

    grid hills(static_cast<size_t>(posts) * posts);
    for (int32_t x = 0; x < posts; x++)
        for (int32_t y = 0; y < posts; y++)
            at(hills, x, y).feet = hills_feet(x, y);
    finish_grid(hills, true);

    bool ok = write_war_zone(folder, fixture_war_zone, island);
    ok = write_war_zone(folder, variants_folder, island) && ok;    // the renderer's test zone
    return write_war_zone(folder, bench_war_zone, hills) && ok;
}

} // namespace datagen
