// tests/source/avionics/mfd/corner_text_test.cpp
// The pages' texts in the displays' top-left corners ("STBY" and "OPR" of the FLIR and radar
// pages, "MAV" of the Maverick page) at the displays' real places in the generated panorama,
// with the bezel pieces cut from it drawn back over them as the cockpit draws them each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>

#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/vcockpit.h"
#include "tests/support/cockpit_pictures.h"
#include "tests/support/file_tree.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

TEST(ddi_corner_texts, read_whole_under_the_display_bezels)
{
    file_tree user;
    initialise_maths_library();
    test_support::load_cockpit_pictures(user, SKARN_TEST_DATA, 0);
    struct { const char* text; double x, y; int32_t display; } cases[] = {
        {"STBY", -14.857, 13.943, 0}, {"OPR", -14.88, 13.92, 0}, {"MAV", -14.857, 13.714, 1},
    };
    const uint16_t ink = 0x07E0, background = 0x0020;
    for (auto c : cases) {
        test_support::raster_screen screen(cockpit_bitmap_w, cockpit_bitmap_h, 0xF81F);
        const moveable_display& d = moveable_displays[c.display];
        const mfd_viewport viewport{d.x, d.y, d.width, d.height};
        for (int32_t y = d.y; y < d.y + d.height; y++)
            for (int32_t x = d.x; x < d.x + d.width; x++)
                screen.at(x, y) = background;
        set_mfd_window(viewport);
        set_text_font(&rgb_3x5);
        set_text_colour(ink);
        print_mfd_text(mfd_units(c.x), mfd_units(c.y), c.text);
        // The text's pixels lie in the display's top-left quarter.
        auto inked = [&] {
            int32_t n = 0, left = d.width;
            for (int32_t y = d.y; y < d.y + d.height / 4; y++)
                for (int32_t x = d.x; x < d.x + d.width / 4; x++)
                    if (screen.at(x, y) == ink) {
                        n++;
                        left = std::min(left, x - d.x);
                    }
            return std::pair{n, left};
        };
        const auto before = inked();
        ASSERT_GT(before.first, 6) << c.text;
        EXPECT_LT(before.second, 8) << c.text << " starts near the display's left edge";
        draw_cockpit_display_bezels();
        EXPECT_EQ(inked(), before) << c.text << ": the bezel pieces keep off the text";
        EXPECT_NE(screen.at(d.x, d.y), background) << c.text << ": the frame rounds the corner";
        EXPECT_NE(screen.at(d.x, d.y), 0xF81F) << c.text;
        EXPECT_EQ(screen.at(d.x + 8, d.y + 8), background) << c.text << ": the screen shows inside the corner piece";
        EXPECT_FALSE(screen.save_png(std::string("ddi_corner_") + c.text).empty());
    }
    test_support::release_cockpit_pictures();
}

} // namespace
