// tests/source/avionics/mfd/colour_count.h
// Counting a page's pixels of one colour within a rectangle of the screen.
#pragma once
#include <algorithm>
#include <cstdint>

#include "tests/support/raster_screen.h"

namespace mfd_test {

// Pixels of the colour from (x0, y0) to (x1, y1) inclusive, the rectangle held on the screen.
inline int32_t count_colour(test_support::raster_screen& screen, uint16_t colour, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1)
{
    int32_t n = 0;
    for (int32_t y = std::max(0, y0); y <= std::min(screen.height - 1, y1); y++)
        for (int32_t x = std::max(0, x0); x <= std::min(screen.width - 1, x1); x++)
            n += screen.at(x, y) == colour;
    return n;
}

} // namespace mfd_test
