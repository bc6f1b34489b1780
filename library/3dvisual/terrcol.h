// library/3dvisual/terrcol.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Terrain colour maps --------------------------------------------------------------------------
// The colour the terrain lighting gives each post: two maps of the war zone (GRDCOLD<n>.BIN and
// GRDCOLS<n>.BIN, 257 x 257 posts of red, green, blue, post (x, y) at (x x 257 + y) x 3) blended
// by the light level, at once or a hundred posts a frame, and copied into the posts when whole.

constexpr int32_t terrain_colourmap_size = 257 * 257 * 3;
constexpr int32_t terrain_blend_steps_per_call = 100;

extern uint8_t terrain_lighting_map1[terrain_colourmap_size];       // GRDCOLD<n>.BIN
extern uint8_t terrain_lighting_map2[terrain_colourmap_size];       // GRDCOLS<n>.BIN
extern uint8_t terrain_lighting_map_final[terrain_colourmap_size];  // the blend
extern double terrain_blend_factor;     // 0.0 gives map 1, 1.0 map 2
extern int32_t terrain_blend_x, terrain_blend_y;   // the next post of the step-wise blend
extern int32_t terrain_blend_done;

// Loads both maps of number n from the war-zone directory; a missing or short map is fatal.
void load_terrain_colourmaps(int32_t n);
// Starts a step-wise blend with the factor.
void setup_terrain_colourblend(double factor);
// The next 100 posts of the step-wise blend; nothing once it is done.
void do_next_terrain_blend();
int32_t is_terrain_blend_done();
// Every post at once with the stored factor.
void do_terrain_colourblend();
// The final map into the posts' lighting colours.
void install_blended_terrain_colourmap();
void do_a_terrain_blend_test(double factor);

// A JASC palette text into 256 words r << 16 | g << 8 | b; the table is left as it was when the
// file does not open or does not hold 256 colours.
void load_JASC_palette_into_ARGB_table(const char* path, uint32_t* table);

} // namespace skarn
