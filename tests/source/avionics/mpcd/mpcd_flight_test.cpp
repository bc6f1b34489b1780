// tests/source/avionics/mpcd/mpcd_flight_test.cpp
// The moving map through the frame loop: a minute over the island in the 2D cockpit, the map
// following the aircraft, its letter keys turning and scaling it and a drag slewing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/system/keyboard.h"
#include "source/avionics/avionics.h"
#include "source/avionics/dials.h"
#include "source/avionics/lights.h"
#include "source/avionics/loadcg.h"
#include "source/controls.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/user_drone.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t foot = 256;
// Feet per second in one knot.
constexpr double knot = 1.6878098571011957;
// 2^32 / 360 rounded up, so a full turn spans 32 bits. In int32_t the largest whole multiple that
// fits is 179 degrees; 180 would overflow.
constexpr int32_t binary_degree = 11930465;
constexpr int32_t alt_ctrl = KEY_ALT | KEY_CTRL;
constexpr int32_t letter_a = 0x1E, letter_c = 0x2E;    // buttons 0 (orientation) and 2 (scale)

// The add_ calls queue a script that fly() plays, so the lambdas run later, in the order queued,
// and what they record is checked after fly() returns. The locals they capture by reference must
// live until then.
TEST(mpcd_flight, the_map_follows_the_aircraft_turns_scales_and_slews)
{
    file_tree user;
    fh::set_up(user);
    load_virtual_cockpit();
    const int32_t model_before = model_id;
    model_id = 1;
    setup_morv_drone();
    model_vp->x = model_vp->y = 124 << 20;
    model_vp->z = 5000 * foot;
    start_heading = 0;
    infinite_fuel = 1;
    int32_t frames_seen = 0, frames_following = 0, drawn = 0;
    int32_t orientation_after_key = -1, scale_after_key = -1;
    viewpoint slewed{}, centre_after{};
    fh::add_frames(3, 40);
    // Starts the flight after three short frames, from the position set above. The speed is 350
    // knots in feet per second x 256: 350 x 1.68781 x 256, cut to 151227.
    fh::add_action([] {
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, 37 * binary_degree, 0, 0, static_cast<int32_t>(350 * knot * 256), 0, 100);
        mpcd_settings.map_on = 1;
    });
    // Runs for each frame. A frame counts as following just when the map centre equals the
    // aircraft's x and y exactly, in the aircraft-centred mode.
    fh::frame_end = [&](fh::trace_line&) {
        frames_seen++;
        drawn += static_cast<int32_t>(fh::calls_named("draw_mpcd_display").size());
        if (mpcd_settings.centre_mode == mpcd_centre_aircraft && model_vp &&
            mpcd_settings.map_centre.x == model_vp->x && mpcd_settings.map_centre.y == model_vp->y)
            frames_following++;
    };
    // 60 s in frames of 400 ms: 20 s following, the letter keys, a drag, 30 s slewed.
    fh::add_frames(50, 80);
    fh::add_key(alt_ctrl | letter_a);
    fh::add_key(alt_ctrl | letter_c);
    fh::add_frames(2, 80);
    // The keys get two frames to take effect before their results are read. The same action then
    // presses the mouse at (80, 90); a last argument of 1 means held and 0 released.
    fh::add_action([&] {
        orientation_after_key = mpcd_settings.orientation;
        scale_after_key = mpcd_settings.map_scale;
        mpcd_mouse_handler(80, 90, 1);
    });
    fh::add_frames(1, 80);
    // Moves 30 right in x and 30 down in value in y with the button held. The frame on either side
    // lets the loop run during the drag.
    fh::add_action([] { mpcd_mouse_handler(110, 60, 1); });
    fh::add_frames(1, 80);
    fh::add_action([&] {
        mpcd_mouse_handler(110, 60, 0);
        // Read after the release, so this is the final slewed centre that the map must still show
        // 30 s later.
        slewed = mpcd_settings.slew_centre;
    });
    fh::add_frames(75, 80);
    fh::add_action([&] { centre_after = mpcd_settings.map_centre; });
    fh::add_frames(21, 80);
    fh::fly();
    EXPECT_EQ(fh::waits_left_open, 0);
    // The script queues 153 frames in all, 50 of them before the keys and the drag, so the limits
    // of 145 and 45 leave a little slack.
    EXPECT_GT(frames_seen, 145);
    EXPECT_GT(drawn, 120) << "drawn each frame in the cockpit view";
    EXPECT_GT(frames_following, 45) << "the centre is the aircraft's while not slewed";
    EXPECT_EQ(orientation_after_key, mpcd_decentred) << "Alt+Ctrl+A: NORM to D-CTR";
    EXPECT_EQ(scale_after_key, 10) << "Alt+Ctrl+C: 20 to 10";
    EXPECT_EQ(mpcd_settings.centre_mode, mpcd_centre_slewed);
    EXPECT_EQ(mpcd_settings.dragging, 0);
    EXPECT_EQ(centre_after.x, slewed.x) << "the slewed map stays put as the aircraft flies on";
    EXPECT_EQ(centre_after.y, slewed.y);
    // 1000000 units are about 3900 feet, far less than 350 knots covers in the 38 s after the
    // drag, so a map that still followed the aircraft could not pass.
    EXPECT_GT(std::abs(model_vp->x - slewed.x) + std::abs(model_vp->y - slewed.y), 1000000);
    model_id = model_before;
    deinitialise_cockpit_graphics();
}

} // namespace
