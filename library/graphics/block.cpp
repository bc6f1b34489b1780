// library/graphics/block.cpp
#include "library/graphics/block.h"

#include <algorithm>

#include "library/graphics/screen.h"

namespace skarn {

void fill_rgb_block(uint16_t colour, int32_t height, int32_t y, int32_t width, int32_t x)
{
    for (int32_t row = 0; row < height; row++) {
        uint16_t* p = screen_line_start[y + row] + x;
        std::fill(p, p + width, colour);
    }
}

void fill_block(uint8_t, int32_t height, int32_t y, int32_t width, int32_t x)
{
    fill_rgb_block(0, height, y, width, x);
}

} // namespace skarn
