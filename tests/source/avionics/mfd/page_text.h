// tests/source/avionics/mfd/page_text.h
// Whether a page shows a text: the text is printed alone on a blank screen of the same size, at
// the same window position, in the same font and colour, and every pixel it lights must be lit
// in that colour on the page's screen.
#pragma once
#include <cstdint>

#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "tests/support/raster_screen.h"

namespace mfd_test {

inline bool page_shows_text(test_support::raster_screen& page, const skarn::mfd_viewport& viewport, double x,
                            double y, const char* text, uint16_t colour,
                            const skarn::text_font* font = &skarn::rgb_3x5)
{
    using namespace skarn;
    screen_record* was = get_active_screen();
    int32_t lit = 0, matched = 0;
    {
        test_support::raster_screen alone{page.width, page.height};
        set_mfd_window(viewport);
        set_text_font(font);
        set_text_colour(colour);
        print_mfd_text(mfd_units(x), mfd_units(y), text);
        for (int32_t py = 0; py < alone.height; py++)
            for (int32_t px = 0; px < alone.width; px++)
                if (alone.at(px, py) != 0) {
                    lit++;
                    matched += page.at(px, py) == alone.at(px, py);
                }
    }
    set_active_screen(was ? was : page.screen);
    set_mfd_window(viewport);
    set_text_font(&rgb_3x5);
    return lit > 0 && matched == lit;
}

} // namespace mfd_test
