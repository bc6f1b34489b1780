// tests/source/menus/qstart_takeoff_test.cpp
// A take-off from rest on the island's runway in the air-to-air quick start, flown with the
// keys a player uses: W for the wheel brakes, = held for the throttle, Down held for the stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/system/keyboard.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t scan_w = 0x11, scan_equals = 0x0D, scan_down = 0x50;

void hold(int32_t scan) { windows_key_int(scan); }
void release(int32_t scan) { windows_key_int(scan | 0x80); }

// The generated mission lines the wingman up 200 ft ahead of the player on the runway, where he
// waits for his leader to go; the tests' shape library makes his aircraft a collidable box. He
// is moved 500 ft to the side, off the runway, so that the roll is the only thing under test.
void move_wingman_aside()
{
    for (drone_record& d : drone_data)
        if (d.in_use && d.id_number == datagen::wingman_drone_id)
            d.position.x = static_cast<int32_t>(static_cast<uint32_t>(d.position.x) + 500u * 256u);
}

} // namespace

TEST(quick_start_takeoff, rolls_from_rest_with_the_brakes_off_and_lifts_off_with_the_stick_back)
{
    file_tree user;
    fh::set_up(user);
    initialise_missions(nullptr, 0);
    ASSERT_EQ(test_support::load_as_launched(datagen::quick_start_missions[0]), 1);

    enum phase { idle, braked, rolling } now = idle;
    int32_t frames = 0, brakes_at_start = -1, on_ground_at_start = -1;
    int32_t frames_to_150 = -1, lift_off_frame = -1;
    double braked_distance = 0.0, start_x = 0.0, start_y = 0.0, lift_off_height = 0.0, height_after = 0.0;
    bool stick_back = false, crashed = false;
    fh::frame_end = [&](fh::trace_line&) {
        const navigation_state& s = model.state;
        double moved = std::hypot(s.position.x - start_x, s.position.y - start_y);
        if (frames++ == 0) {
            brakes_at_start = wheelbrake_state;
            on_ground_at_start = model.ground.on_ground;
            start_x = s.position.x;
            start_y = s.position.y;
        }
        crashed = crashed || die_flag != 0;
        if (now == braked)
            braked_distance = std::max(braked_distance, moved);
        if (now == rolling && frames_to_150 < 0 && model_airspeed >= 150)
            frames_to_150 = frames;
        // Stick back past 150 kt, as a pilot rotates, and eased at 12 degrees nose up.
        if (frames_to_150 >= 0 && !stick_back) {
            hold(scan_down);
            stick_back = true;
        }
        if (stick_back && s.pitch > 0.21)
            release(scan_down);
        if (lift_off_frame < 0 && now == rolling && !model.ground.on_ground) {
            lift_off_frame = frames;
            lift_off_height = -s.position.z;
        }
        if (lift_off_frame >= 0 && frames == lift_off_frame + 60)
            height_after = -s.position.z;
    };
    // The flight starts; then full dry power against the brakes for 15 s.
    fh::add_frames(20, 10);
    fh::add_action([&] { move_wingman_aside(); });
    fh::add_key(scan_w);
    fh::add_action([&] {
        now = braked;
        hold(scan_equals);
    });
    fh::add_frames(300, 10);
    // Brakes off: the roll, the rotation and the climb-out, 60 s at most.
    fh::add_key(scan_w);
    fh::add_action([&] { now = rolling; });
    fh::add_frames(600, 10);
    fh::add_action([&] {
        release(scan_equals);
        release(scan_down);
    });
    fh::add_frames(2, 10);
    fh::fly();

    EXPECT_EQ(brakes_at_start, 0) << "a runway start has the wheel brakes off";
    EXPECT_EQ(on_ground_at_start, 1);
    EXPECT_FALSE(crashed);
    // Brakes and rolling friction (0.6 of the weight) hold the aircraft at military power.
    EXPECT_LT(braked_distance, 1.0);
    EXPECT_EQ(wheelbrake_state, 0);
    // The roll: 150 kt well within the run, then off the ground and climbing.
    ASSERT_GT(frames_to_150, 0) << "never reached 150 kt";
    ASSERT_GT(lift_off_frame, 0) << "never left the ground";
    EXPECT_GT(height_after, lift_off_height + 20.0);
    EXPECT_EQ(model.ground.on_ground, 0);

    test_support::clear_quick_start_flight();
    deinitialise_missions();
    set_game_flow(game_flow_none);
}
