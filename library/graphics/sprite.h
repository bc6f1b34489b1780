// library/graphics/sprite.h
#pragma once
#include <cstdint>

namespace skarn {

// A picture drawn at a position minus its hot spot: height rows from the top, each exactly
// width pixels (16-bit pixels for the 16-bit routines, one byte per pixel for the others).
struct sprite_record {
    int32_t width;
    int32_t height;
    int32_t hot_x;
    int32_t hot_y;
    const void* pixels;
};

// All four clip to the clip extent of the active screen. Pixels equal to 0x001F are left out of
// 16-bit sprites, zero bytes out of byte sprites.
void draw_sprite_16(const sprite_record* sprite, int32_t x, int32_t y);
// A quarter of the sprite over half of the screen.
void draw_sprite_trans(const sprite_record* sprite, int32_t x, int32_t y);
// Palette form: writes pixel value 0.
void draw_sprite(const sprite_record* sprite, int32_t x, int32_t y);
// Writes text_colour; the table is not used.
void draw_recoloured_sprite(const sprite_record* sprite, const uint8_t* table, int32_t x, int32_t y);

} // namespace skarn
