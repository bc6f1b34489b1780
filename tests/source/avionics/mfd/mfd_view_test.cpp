// tests/source/avionics/mfd/mfd_view_test.cpp
// The floating DDIs over an outside view: a translucent pane in the HUD's colour under each,
// nothing elsewhere, and nothing at all until Ctrl+F3 shows them.
#include "source/avionics/mfd/mfd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/hudglass.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/loadcg.h"
#include "tests/library/fx/overlay_view.h"

using namespace skarn;
using overlay_test::overlay_view;

TEST_F(overlay_view, the_floating_ddis_lay_a_translucent_pane_in_the_hud_colour_under_each_page)
{
    set_cockpit_mode(0);
    // An outside view: the cockpit is not drawn, so the pages lay no background of their own.
    const int32_t was_visible = cockpit_visible;
    cockpit_visible = 0;
    generate_extern_mfd_resoltion_variables();
    set_hud_glass(0, 0, GetRGBColour(0, 255, 0), 1);
    const auto draw = [&](const char* name) {
        paint_background();
        D3DBeginScene();
        if (FakeOldScreen()) {
            draw_mfd_only();
            EndFakeOldScreen();
        }
        D3DEndScene();
        return read_and_save(name);
    };
    const std::vector<uint16_t> background = paint_background();
    show_mfds_on_outside_view = 0;
    EXPECT_EQ(draw("mfd_floating_hidden.png"), background);
    toggle_extern_mfd_visibility(0);
    ASSERT_EQ(show_mfds_on_outside_view, 1);
    const std::vector<uint16_t> frame = draw("mfd_floating_ddis.png");
    const auto at = [&](const std::vector<uint16_t>& f, int32_t x, int32_t y) { return f[y * width + x]; };
    int32_t changed_inside = 0, changed_outside = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            const bool inside = (y > left_mfd.y && y < left_mfd.y + left_mfd.height - 1) &&
                                ((x > left_mfd.x && x < left_mfd.x + left_mfd.width - 1) ||
                                 (x > right_mfd.x && x < right_mfd.x + right_mfd.width - 1));
            const bool near_edge = (y >= left_mfd.y - 1 && y <= left_mfd.y + left_mfd.height) &&
                                   ((x >= left_mfd.x - 1 && x <= left_mfd.x + left_mfd.width) ||
                                    (x >= right_mfd.x - 1 && x <= right_mfd.x + right_mfd.width));
            const bool changed = at(frame, x, y) != at(background, x, y);
            changed_inside += inside && changed;
            changed_outside += !near_edge && changed;
        }
    EXPECT_GT(changed_inside, 2 * 130 * 130 * 3 / 4);
    EXPECT_EQ(changed_outside, 0);
    // Over black the pane is green at about 70 / 255 of the HUD's green: the colour most of the
    // left display's pixels have, whatever its page draws over the pane.
    std::map<uint16_t, int32_t> counts;
    for (int32_t y = left_mfd.y + 1; y < left_mfd.y + left_mfd.height - 1; y++)
        for (int32_t x = left_mfd.x + 1; x < left_mfd.x + left_mfd.width - 1; x++)
            if (at(background, x, y) == 0)
                counts[at(frame, x, y)]++;
    ASSERT_FALSE(counts.empty()) << "no black under the left display";
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const overlay_test::rgb over_black = overlay_test::widened(most->first);
    EXPECT_EQ(over_black.r, 0);
    EXPECT_NEAR(over_black.g, 252 * 70 / 255, 8);
    toggle_extern_mfd_visibility(0);
    set_hud_glass(0, 0, 0, 0);
    cockpit_visible = was_visible;
}
