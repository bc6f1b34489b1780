// library/3dvisual/map2d.h
#pragma once
#include <cstdint>

#include "library/os/file.h"

namespace skarn {

// The 2D terrain map's drawing style: 1 the new style, which the front end chooses before it
// builds the menus.
extern int32_t use_new_2d_map;

// ---- The flat map of the world --------------------------------------------------------------------
// The planner's map screen and the cockpit's moving map draw the world into the current 2D
// viewport with the current 2D transform, whose window units are world units: terrain as
// height-banded, slope-shaded triangles, then per sector its feature and ground objects, then
// the super features.

// The caller's two words: the first is the caller's own; the second holds the bits below. The
// planner passes {250, 27}, the moving map {1000, 10}.
extern int32_t map_configuration[2];
enum : int32_t {
    map_yield_per_row = 1 << 0,         // let the other logical threads run after each row
    map_draw_terrain = 1 << 1,
    map_object_outlines = 1 << 3,       // ground objects as filled outlines, not points
    map_dynamic_objects = 1 << 4,       // the game's dynamic ground objects as well
};
void set_map_configuration(const int32_t configuration[2]);

// The war zone's map palette file, relative to the data folder ("barents.wz\barents.pal"), and
// the land colour the map is cleared to.
extern char the_warzone_str[max_file_name + 1];
extern int32_t map_red, map_green, map_blue;
// The first palette colour of the 3D map drawing; a flight's end sets it to 99.
extern int32_t map_palette_start_colour;

// Stores the palette path and the land colour and gives rivers, lakes and the ocean the sea
// colour. A path longer than a file name can be is refused (0) and nothing changes.
int set_warzone(const char* palette_path, int32_t land_red, int32_t land_green, int32_t land_blue,
                int32_t sea_red, int32_t sea_green, int32_t sea_blue);
const char* get_warzone();
// Clears the 2D viewport to the land colour.
void set_warzone_colours();

// Rows 0..39 are the height bands' ramps, from the band's colour (entry 0) darkening with the
// entry; rows 40..69 stay black. map_palette points here once the ramps are built.
constexpr int32_t map_palette_rows = 70;
constexpr int32_t map_palette_ramps = 40;
constexpr int32_t map_palette_entries = 256;
extern uint16_t map_palette_table[map_palette_rows * map_palette_entries];
// Reads the ramps from the palette file of get_warzone; a file that cannot be read leaves the
// table as it was. Run at the start of every terrain load.
void init_map_palettes();

// The map's grid tables: the window-coordinate offset of k steps along a world axis under the
// 2D rotation, map_<window axis>g<world axis>_<size>, each pointing at entry 0 and running from
// -reach to +reach of the eye's grid of the same size.
extern int32_t* const map_xgx_h;
extern int32_t* const map_xgy_h;
extern int32_t* const map_ygx_h;
extern int32_t* const map_ygy_h;
extern int32_t* const map_xgx_l;
extern int32_t* const map_xgy_l;
extern int32_t* const map_ygx_l;
extern int32_t* const map_ygy_l;
extern int32_t* const map_xgx_m;
extern int32_t* const map_xgy_m;
extern int32_t* const map_ygx_m;
extern int32_t* const map_ygy_m;
extern int32_t* const map_xgx_s;
extern int32_t* const map_xgy_s;
extern int32_t* const map_ygx_s;
extern int32_t* const map_ygy_s;
// From cos_theta_2d and sin_theta_2d.
void initialise_map_grids();

// A window point of the map to screen pixels, with its window outcode: the vertex's x and y
// are set, and its screen x and y as well when `always` is true or the outcode is 0.
struct vertex_record;
void set_map_vertex(vertex_record* v, int64_t window_x, int64_t window_y, bool always);

// Draws the map of the current 2D viewport.
void draw_map();
// The terrain of the current map sector (map_x_sector, map_y_sector, its corner map_xeo,
// map_yeo and visibility map_sector_visibility).
void draw_map_terrain();

// ---- Test hooks -----------------------------------------------------------------------------------
// True (the default) converts and fills the terrain's unclipped triangles straight from the
// sector's posts (draw_gouraud_shaded_triangle) and clipped ones from their lists
// (draw_gouraud_shaded_polygon); false hands every triangle to fill_gouraud_shaded_polygon as a
// list. Both paint the same pixels: the tests draw maps both
// ways and compare.
extern bool map_terrain_direct;

} // namespace skarn
