// tests/source/avionics/viewmode_test.cpp
// The views in headless flights: the world drawn every frame from the player's viewpoint.
#include "source/avionics/viewmode.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "platform/display.h"
#include "source/avionics/cockpit.h"
#include "source/visual.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"

using namespace skarn;
namespace fh = flight_harness;

// Each view, the crash view too, draws the island's world over the cockpit screen at 55 degrees,
// as the pilot sees it: his own aircraft left out.
TEST(views, every_view_draws_the_world_from_the_player_s_eye_over_the_cockpit_screen)
{
    file_tree user;
    fh::set_up(user, {.draw_world = true});
    struct seen {
        int32_t view;
        double fov;
        int32_t width, height;
        uint16_t flags, more_flags;
        size_t colours;
    };
    std::vector<seen> frames;
    fh::frame_end = [&](fh::trace_line&) {
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, pixels, w, h));
        std::set<uint16_t> colours(pixels.begin(), pixels.end());
        frames.push_back({view_mode, get_view_fov(), viewport_width_3d, viewport_height_3d,
                          visual_configuration.flags, visual_configuration.more_flags, colours.size()});
    };
    fh::add_frames(3, 10);
    fh::add_action([] { test_support::save_surface_png(platform::surface_id::front, "views_front_view"); });
    fh::add_action([] { set_vek_crash_view_mode(); });
    fh::add_frames(2, 10);
    fh::add_action([] { test_support::save_surface_png(platform::surface_id::front, "views_crash_view"); });
    fh::fly();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames.back().view, crash_view);
    for (const seen& s : frames) {
        EXPECT_DOUBLE_EQ(s.fov, 55.0) << "view " << s.view;
        EXPECT_EQ(s.width, cockpit_screen_w) << "view " << s.view;
        EXPECT_EQ(s.height, cockpit_screen_h) << "view " << s.view;
        EXPECT_EQ(s.flags & visual_own_object, 0) << "view " << s.view;
        EXPECT_NE(s.more_flags & visual_pilot_eye, 0) << "view " << s.view;
    }
    // Sky, sea and island, once the engine has had a frame to settle.
    for (size_t i : {2u, 4u})
        EXPECT_GT(frames[i].colours, 8u) << "a black or flat picture in view " << frames[i].view;
}

TEST(views, a_flight_that_does_not_look_leaves_the_picture_black)
{
    file_tree user;
    fh::set_up(user);
    std::vector<size_t> colours;
    fh::frame_end = [&](fh::trace_line&) {
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, pixels, w, h));
        colours.push_back(std::set<uint16_t>(pixels.begin(), pixels.end()).size());
    };
    fh::add_frames(2, 10);
    fh::fly();
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_LE(colours.back(), 2u);
}
