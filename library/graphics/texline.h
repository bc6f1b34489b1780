// library/graphics/texline.h
#pragma once
#include <cstdint>

namespace skarn {

// The dash pattern of textured lines: for each pixel, in drawing order, the pattern is rotated
// left by one bit and the pixel is drawn when the bit rotated out of bit 31 is 1. Callers set
// it before drawing; 0xAAAAAAAA draws every other pixel, starting with the first.
extern uint32_t line_texture;

// Lines in screen pixels, both ends drawn, no clipping. The general lines walk as the plain
// lines do. The rgb, palette and xored lines store the rotated pattern back, so the dash phase
// runs on into the next line; the others leave line_texture as it was.
void draw_rgb_textured_line(uint16_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void draw_textured_line(uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);    // writes 0
// The 8-bit routines below act on the low byte of each 16-bit pixel, one pixel per step.
void draw_textured_translucent_line(const uint8_t* table, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void draw_textured_xored_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void draw_textured_hline(uint8_t colour, int32_t x0, int32_t y, int32_t x1);   // from x0 toward x1
void draw_textured_vline(uint8_t colour, int32_t x, int32_t y0, int32_t y1);   // from y0 toward y1
// |x1 - x0| + 1 pixels diagonally; y1 gives only the direction.
void draw_textured_dline(uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

} // namespace skarn
