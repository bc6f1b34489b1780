// library/3dvisual/terrain.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The grid -------------------------------------------------------------------------------------
// 257 x 257 height posts, one every 2^20 world units (4,096 feet), over the playable square; each
// cell between four posts is split into two triangles along one diagonal.

constexpr int32_t terrain_grid_size = 257;                  // posts on a side
constexpr int32_t terrain_cells = 256;                      // cells on a side
constexpr int32_t terrain_post_shift = 20;                  // world units to post indices
constexpr int32_t terrain_file_size = terrain_grid_size * terrain_grid_size * 24;

// Bits of terrain_grid_post::flags (byte 14) and flags2 (byte 15).
enum : uint8_t {
    post_micro_texture = 0x07,      // the cell's micro texture, from micro.raw
    post_crease = 0x40,             // diagonal P00-P11 when set, P10-P01 when clear
    post_first_sea = 0x80,          // the cell's first triangle lies at sea level
    post_second_sea = 0x01,         // in flags2: the second triangle lies at sea level
};

// One post, laid out as the file's 24-byte record. The cell (x, y) keeps its flags and textures
// in its lower-left post (x, y).
struct terrain_grid_post {
    uint16_t elevation;             // feet
    uint8_t shade;                  // slope shade for the map, made at load
    int8_t normal[3];               // x, y, z in 1/128
    uint8_t unused_6[3];            // set to 255 at load
    uint8_t unused_9[5];
    uint8_t flags;
    uint8_t flags2;
    uint8_t texture[2];             // tertext.lst numbers of the first and second triangle
    uint8_t rgb[3];                 // the 3D lighting colour, from the blended colour map
    uint8_t unused_rgb[3];
};
static_assert(sizeof(terrain_grid_post) == 24);

// Post (x, y) is terrain_grid[x * 257 + y].
extern terrain_grid_post terrain_grid[terrain_grid_size * terrain_grid_size];

inline terrain_grid_post& grid_post(int32_t x, int32_t y)
{
    return terrain_grid[x * terrain_grid_size + y];
}

extern int32_t max_terrain_elevation;                   // world units, all posts
// World units, index sx x 64 + sy: the highest of the 4 x 4 posts starting at (4 sx, 4 sy).
extern int32_t max_sector_terrain_elevation[64 * 64];

// ---- Textures -------------------------------------------------------------------------------------

constexpr int32_t max_terrain_textures = 194;
constexpr int32_t terrain_texture_size = 64;
constexpr int32_t terrain_texture_bytes = terrain_texture_size * terrain_texture_size * 3;

// A shared texture made from 64 x 64 pixels in memory (red, green, blue; top row first).
struct terrain_texture {
    int32_t kind;                   // 2
    int32_t size;                   // 64
    uint8_t* pixels;                // terrain_texture_bytes, from std::malloc
    int32_t slot;                   // texture-stash slot, -1 none
};
extern terrain_texture terrain_detailed_textures[max_terrain_textures];
extern int32_t terrain_texture_count;   // loaded from tertext.lst

// The texture-stash slot of the first micro texture, drawn over every near terrain triangle;
// -1 until the war zone's micro textures are loaded.
extern int32_t micro_texture_offset;

// ---- Loading and queries --------------------------------------------------------------------------

// Loads the terrain of the war zone the visual initialisation record names.
void initialise_terrain();

// Heights in world units under a world position; 0 off the map.
int32_t get_terrain_elevation(int32_t x, int32_t y);
int32_t get_approx_terrain_elevation(int32_t x, int32_t y);    // highest corner of the cell
int32_t get_max_sector_terrain_elevation(int32_t x, int32_t y);
// Of post (gx, gy), 0 for indices outside 0..256.
int32_t get_gridpost_elevation(int32_t gx, int32_t gy);
int32_t get_gridpost_crease(int32_t gx, int32_t gy);
// 0..99: the height of post (gx, gy) above base (feet), 99 at 15,000 feet and more.
int32_t generate_map_scores(int32_t base, int32_t gx, int32_t gy);
// 1 when every cell on the way from the first point to the second lies wholly at sea level.
int32_t walk_terrain(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The cell of step `step` of a walk from cell (x0, y0) to (x1, y1).
void next_step(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step, int32_t* x, int32_t* y);

// The corners of a cell's triangle in drawing order: post offsets (dx, dy) from P00.
struct triangle_corners {
    int8_t dx[3], dy[3];
};
const triangle_corners& cell_triangle(bool crease, int32_t second);

} // namespace skarn
