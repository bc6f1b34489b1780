// library/graphics/block.h
#pragma once
#include <cstdint>

namespace skarn {

// Rectangle fills of the active screen, in screen pixels; the caller keeps the rectangle inside
// the screen and its sizes at least 1.
void fill_rgb_block(uint16_t colour, int32_t height, int32_t y, int32_t width, int32_t x);
// The palette form, kept from the 8-bit screens: writes pixel value 0.
void fill_block(uint8_t colour, int32_t height, int32_t y, int32_t width, int32_t x);

} // namespace skarn
