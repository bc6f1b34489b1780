// library/3dvisual/sky.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The star map ---------------------------------------------------------------------------
// STARMAP.BIN of the war zone: records of four bytes, no header: the class (0..23), then the
// world x, y and z offsets from the eye in steps of 4,096 units, 0..64 for -32..+32.
constexpr int32_t star_record_size = 4;
constexpr int32_t star_classes = 24;
constexpr int32_t star_offset_limit = 64;

extern uint8_t* star_map;           // the loaded file, none before the first start-up
extern int32_t num_stars;

// By class: the ARGB colour, the same under night vision, and the Q31 darkness from which the
// class shows.
extern const uint32_t star_intensities[star_classes];
extern const uint32_t star_intensities_greenified[star_classes];
extern const int32_t night_level_threshold[star_classes];

// ---- Sun and moon ---------------------------------------------------------------------------

// Texture stash slots of the sun and moon discs (masked), -1 until the game textures are loaded.
extern int32_t sun_texture_index;
extern int32_t moon_texture_index;
extern int32_t xc, yc;              // screen centre of the disc last drawn
extern int32_t radius;              // half its side in pixels

// Loads the war zone's star map afresh; a length that is not a whole number of records, or a
// record out of the tables' ranges, is fatal.
void initialise_star_map();

// The background of the 3D view: the fill in the horizon colour, the sky dome, and in a clear
// sky the stars and the sun or the moon.
void draw_sky_and_stars_and_stuff();
void draw_star_map();
void draw_stars();
// The disc of the stash slot's picture in the direction of the primary light.
void draw_circular_sun_or_moon_thingy(int32_t texture);

} // namespace skarn
