// library/3dvisual/map2d.cpp
// The flat map: its configuration, the war zone's map colours and ramps, the map's grid tables,
// the map drawing loop and the terrain of a map sector.
#include "library/3dvisual/map2d.h"

#include <algorithm>
#include <cstring>

#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/mapfeat.h"
#include "library/3dvisual/sectscan.h"
#include "library/3dvisual/terrain.h"
#include "library/direct3d/colour.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/scan.h"
#include "library/graphics/span.h"
#include "library/maths/matrix.h"
#include "library/system/thread.h"

namespace skarn {

int32_t use_new_2d_map;
bool map_terrain_direct = true;

int32_t map_configuration[2];
char the_warzone_str[max_file_name + 1];
int32_t map_red, map_green, map_blue;
int32_t map_palette_start_colour;
uint16_t map_palette_table[map_palette_rows * map_palette_entries];

static constexpr int32_t sector_wholly_visible = 2;
static constexpr int32_t sector_shift = 22;
static constexpr int32_t super_sector_shift = 26;
static constexpr int32_t super_sector_bias = 0x18000000;
static constexpr int32_t posts_per_sector = 4;
static constexpr int32_t steps_per_post = 4;            // large-grid steps of 2^18
static constexpr uint8_t no_map_texture = 4;            // the sea's terrain texture: left land-coloured
// The last height the ramps reach: 70 rows of 250 feet. Higher posts take the last row, so that
// the gouraud filler, which does not bound its row, stays in the table.
static constexpr int32_t highest_banded_feet = map_palette_rows * 250 - 1;

// ---- Configuration and colours ------------------------------------------------------------------

void set_map_configuration(const int32_t configuration[2])
{
    map_configuration[0] = configuration[0];
    map_configuration[1] = configuration[1];
}

int set_warzone(const char* palette_path, int32_t land_red, int32_t land_green, int32_t land_blue,
                int32_t sea_red, int32_t sea_green, int32_t sea_blue)
{
    if (!palette_path || std::strlen(palette_path) > max_file_name)
        return 0;
    std::strcpy(the_warzone_str, palette_path);
    map_red = land_red;
    map_green = land_green;
    map_blue = land_blue;
    set_sea_river_lake_colours(sea_red, sea_green, sea_blue);
    return 1;
}

const char* get_warzone()
{
    return the_warzone_str;
}

void set_warzone_colours()
{
    clear_2d_rgb_viewport(GetRGBColour(map_red, map_green, map_blue));
}

void init_map_palettes()
{
    map_palette = map_palette_table;
    if (!the_warzone_str[0] || !file_exists(the_warzone_str))
        return;
    // The palette file holds 256 colours; the first 40 are the height bands. The reader leaves
    // its table untouched when the file does not hold them: two tables filled apart stay apart.
    uint8_t rgb[3 * 256], check[3 * 256];
    std::memset(rgb, 0, sizeof rgb);
    std::memset(check, 0xFF, sizeof check);
    load_JASC_palette_into_rgb_table(the_warzone_str, rgb);
    load_JASC_palette_into_rgb_table(the_warzone_str, check);
    if (std::memcmp(rgb, check, sizeof rgb) != 0)
        return;
    for (int32_t row = 0; row < map_palette_ramps; row++) {
        float hue, lightness, saturation;
        ConvertRGBToHLS(rgb[3 * row], rgb[3 * row + 1], rgb[3 * row + 2], &hue, &lightness, &saturation);
        uint16_t* ramp = &map_palette_table[row * map_palette_entries];
        for (int32_t j = 0; j < map_palette_entries; j++)
            ramp[j] = GetHLSColour(hue, lightness - static_cast<float>(j) * lightness / 270.0f, saturation);
    }
}

// ---- Grid tables ------------------------------------------------------------------------------

static int32_t map_huge_tables[4][2 * huge_grid_reach + 1];
static int32_t map_large_tables[4][2 * large_grid_reach + 1];
static int32_t map_medium_tables[4][2 * medium_grid_reach + 1];
static int32_t map_small_tables[4][2 * small_grid_reach + 1];

int32_t* const map_xgx_h = &map_huge_tables[0][huge_grid_reach];
int32_t* const map_xgy_h = &map_huge_tables[1][huge_grid_reach];
int32_t* const map_ygx_h = &map_huge_tables[2][huge_grid_reach];
int32_t* const map_ygy_h = &map_huge_tables[3][huge_grid_reach];
int32_t* const map_xgx_l = &map_large_tables[0][large_grid_reach];
int32_t* const map_xgy_l = &map_large_tables[1][large_grid_reach];
int32_t* const map_ygx_l = &map_large_tables[2][large_grid_reach];
int32_t* const map_ygy_l = &map_large_tables[3][large_grid_reach];
int32_t* const map_xgx_m = &map_medium_tables[0][medium_grid_reach];
int32_t* const map_xgy_m = &map_medium_tables[1][medium_grid_reach];
int32_t* const map_ygx_m = &map_medium_tables[2][medium_grid_reach];
int32_t* const map_ygy_m = &map_medium_tables[3][medium_grid_reach];
int32_t* const map_xgx_s = &map_small_tables[0][small_grid_reach];
int32_t* const map_xgy_s = &map_small_tables[1][small_grid_reach];
int32_t* const map_ygx_s = &map_small_tables[2][small_grid_reach];
int32_t* const map_ygy_s = &map_small_tables[3][small_grid_reach];

void initialise_map_grids()
{
    // The forward mapping turns a world offset (x, y) into (x cos - y sin, x sin + y cos).
    const int32_t c = cos_theta_2d, s = sin_theta_2d, minus_s = q31_neg(s);
    const int32_t elements[4] = {c, minus_s, s, c};
    int32_t* const huge[4] = {map_xgx_h, map_xgy_h, map_ygx_h, map_ygy_h};
    int32_t* const large[4] = {map_xgx_l, map_xgy_l, map_ygx_l, map_ygy_l};
    int32_t* const medium[4] = {map_xgx_m, map_xgy_m, map_ygx_m, map_ygy_m};
    int32_t* const small[4] = {map_xgx_s, map_xgy_s, map_ygx_s, map_ygy_s};
    for (int i = 0; i < 4; i++) {
        subdiv_huge_grid(elements[i], huge[i]);
        subdiv_large_grid(elements[i], large[i]);
        subdiv_medium_grid(elements[i], medium[i]);
        subdiv_small_grid(elements[i], small[i]);
    }
}

// ---- Vertices -------------------------------------------------------------------------------------

static int32_t clamp_to_int32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void set_map_vertex(vertex_record* v, int64_t window_x, int64_t window_y, bool always)
{
    v->x = clamp_to_int32(window_x);
    v->y = clamp_to_int32(window_y);
    v->outcode = get_2d_outcode(v->x, v->y);
    if (always || !v->outcode)
        window_2d_to_screen(v->x, v->y, &v->screen_x, &v->screen_y);
}

// ---- The map ----------------------------------------------------------------------------------------

static void yield_after_row()
{
    if (map_configuration[1] & map_yield_per_row)
        quick_yield();
}

void draw_map()
{
    map_palette = map_palette_table;
    set_warzone_colours();
    initialise_map_grids();
    if (!get_culled_map_sector_scan())
        return;
    for (int32_t x = map_sector_scan_x_min; x <= map_sector_scan_x_max; x++) {
        for (int32_t y = map_sector_scan_y_min; y <= map_sector_scan_y_max; y++) {
            map_x_sector = x;
            map_y_sector = y;
            set_2d_object_origin(x << sector_shift, y << sector_shift);
            transform_2d_to_window(0, 0, &map_xeo, &map_yeo);
            if (!get_map_sector_visibility())
                continue;
            if (map_configuration[1] & map_draw_terrain)
                draw_map_terrain();
            draw_map_features();
            draw_map_ground_objects();
        }
        yield_after_row();
    }
    if (!get_culled_map_super_sector_scan())
        return;
    for (int32_t x = map_super_sector_scan_x_min; x <= map_super_sector_scan_x_max; x++) {
        for (int32_t y = map_super_sector_scan_y_min; y <= map_super_sector_scan_y_max; y++) {
            map_x_super_sector = x;
            map_y_super_sector = y;
            set_2d_object_origin((x << super_sector_shift) - super_sector_bias, (y << super_sector_shift) - super_sector_bias);
            transform_2d_to_window(0, 0, &map_xeo_ss, &map_yeo_ss);
            if (get_map_super_sector_visibility())
                draw_map_super_features();
        }
        yield_after_row();
    }
}

// ---- Terrain -----------------------------------------------------------------------------------------

constexpr int32_t sector_posts = posts_per_sector + 1;
static vertex_record post_vertices[sector_posts * sector_posts];    // x outer, y inner

// z >> 23 is the height in bands of 250 feet: feet x 2^25 / 1,000.
static int32_t band_z(int32_t feet)
{
    int64_t f = std::min(feet, highest_banded_feet);
    return static_cast<int32_t>(f * 33554432 / 1000);
}

static void place_posts(bool whole)
{
    int32_t gx0 = posts_per_sector * map_x_sector, gy0 = posts_per_sector * map_y_sector;
    for (int32_t i = 0; i < sector_posts; i++)
        for (int32_t j = 0; j < sector_posts; j++) {
            const terrain_grid_post& post = grid_post(gx0 + i, gy0 + j);
            vertex_record* v = &post_vertices[i * sector_posts + j];
            int32_t lx = steps_per_post * i, ly = steps_per_post * j;
            set_map_vertex(v, int64_t{map_xeo} + map_xgx_l[lx] + map_xgy_l[ly],
                           int64_t{map_yeo} + map_ygx_l[lx] + map_ygy_l[ly], whole);
            v->z = band_z(post.elevation);
            v->colour = uint32_t{post.shade} << 23;
        }
}

// The triangle as a list of copies of its corners, clipped to the window when any has an
// outcode; null when nothing of it is left.
static vertex_record* map_triangle_list(vertex_record* const post[3], int32_t any)
{
    static vertex_record corners[3];
    for (int k = 0; k < 3; k++) {
        corners[k] = *post[k];
        corners[k].next = k < 2 ? &corners[k + 1] : nullptr;
    }
    if (!any)
        return corners;
    return clip_raw_2d_gouraud_shaded_polygon(any, &corners[0], &corners[2], vertex_buffer);
}

// The triangle's posts in cell (i, j) and the outcodes any of them and all of them have.
struct map_triangle {
    vertex_record* post[3];
    int32_t any = 0, all = ~0;

    map_triangle(const triangle_corners& t, int32_t i, int32_t j)
    {
        for (int k = 0; k < 3; k++) {
            post[k] = &post_vertices[(i + t.dx[k]) * sector_posts + (j + t.dy[k])];
            any |= post[k]->outcode;
            all &= post[k]->outcode;
        }
    }
};

static void draw_map_triangle(const map_triangle& t)
{
    vertex_record* const* post = t.post;
    int32_t any = t.any;
    // A wholly visible sector has no outcodes; the test costs nothing and keeps the filler on
    // the screen whatever the rounding of the corners.
    if (t.all)
        return;
    if (!map_terrain_direct) {
        if (vertex_record* first = map_triangle_list(post, any))
            fill_gouraud_shaded_polygon(first);
        return;
    }
    // The same pixels as the polygon fill: a whole triangle straight from the posts, a clipped
    // one from its list.
    if (!any) {
        draw_gouraud_shaded_triangle(post[0], post[1], post[2]);
    } else {
        vertex_record* first = map_triangle_list(post, any);
        if (!first)
            return;
        draw_gouraud_shaded_polygon(first);
    }
    polygons_per_frame++;
}

void draw_map_terrain()
{
    if (map_x_sector < 0 || map_x_sector > 63 || map_y_sector < 0 || map_y_sector > 63)
        return;
    bool whole = map_sector_visibility == sector_wholly_visible;
    place_posts(whole);
    int32_t gx0 = posts_per_sector * map_x_sector, gy0 = posts_per_sector * map_y_sector;
    for (int32_t i = 0; i < posts_per_sector; i++)
        for (int32_t j = 0; j < posts_per_sector; j++) {
            const terrain_grid_post& cell = grid_post(gx0 + i, gy0 + j);
            if (cell.texture[0] == no_map_texture || cell.texture[1] == no_map_texture)
                continue;
            bool crease = cell.flags & post_crease;
            map_triangle first(cell_triangle(crease, 0), i, j), second(cell_triangle(crease, 1), i, j);
            // A cell wholly in the window is drawn as one pair: the two triangles share the work
            // of taking their edges.
            if (map_terrain_direct && !(first.any | second.any)) {
                draw_gouraud_shaded_triangle_pair(first.post, second.post);
                polygons_per_frame += 2;
                continue;
            }
            draw_map_triangle(first);
            draw_map_triangle(second);
        }
}

} // namespace skarn
