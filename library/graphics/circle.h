// library/graphics/circle.h
#pragma once
#include <cstdint>

namespace skarn {

// Circles in screen pixels, clipped to the active screen's clip extent. A radius of 0 or less
// draws nothing. Palette colours write pixel value 0.
void draw_rgb_circle(uint16_t colour, int32_t x, int32_t y, int32_t radius);
void draw_circle(uint8_t colour, int32_t x, int32_t y, int32_t radius);

void fill_rgb_circle(uint16_t colour, int32_t x, int32_t y, int32_t radius);
void fill_circle(uint32_t colour, int32_t x, int32_t y, int32_t radius);
void fill_fine_meshed_circle(uint16_t colour, int32_t x, int32_t y, int32_t radius);
void fill_coarse_meshed_circle(uint16_t colour, int32_t x, int32_t y, int32_t radius);
void fill_translucent_circle(const uint8_t* table, int32_t x, int32_t y, int32_t radius);
// Each pixel at most once per coverage buffer (see draw_z_buffered_translucent_scan_lines).
void fill_z_buffered_translucent_circle(uint8_t* coverage, int32_t x, int32_t y, int32_t radius, uint16_t colour);

} // namespace skarn
