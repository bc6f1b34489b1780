// tests/source/models/autoflight_loop_test.cpp
// The autopilot flown through the flight thread and the frame loop on the manual timer: the
// keys go through the keyboard as the window passes them on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "source/controls.h"
#include "source/drone/morv.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t foot = 256;
constexpr double knot = 1.6878098571011957;
constexpr double degree = 0.01745329251994444;
constexpr int32_t sea_x = 0x4000000, sea_y = 0x4000000;

struct autoflight_loop : testing::Test {
    file_tree user;
    int32_t model_before = model_id;
    void SetUp() override { fh::set_up(user); }
    void TearDown() override { model_id = model_before; }
};

struct sample {
    int32_t clock;
    double altitude, ias, heading, throttle;
    int32_t ap, at;
};

} // namespace

// HHOLD and BALT at 10,000 ft and about 350 kt indicated with the autothrottle, 120 s in frames
// of 0.1 s: A engages the autopilot in its start modes, the pilot's BALT stands in for the
// up-front control, Ctrl+A engages the autothrottle.
TEST_F(autoflight_loop, hhold_and_balt_hold_heading_height_and_speed_for_two_minutes)
{
    model_id = 1;
    setup_morv_drone();
    model_vp->x = sea_x;
    model_vp->y = sea_y;
    model_vp->z = 10000 * foot;
    start_heading = 0;
    infinite_fuel = 1;
    std::vector<sample> trace;
    fh::frame_end = [&](fh::trace_line&) {
        trace.push_back({game_clock_time, -model.state.position.z, model.aero.indicated_airspeed * 0.5924170616,
                         std::remainder(model.state.heading, 2 * 3.14159265359) / degree,
                         model.controls.throttle_command_1, model.autoflight.ap_engaged, model.autoflight.at_engaged});
    };
    fh::add_frames(3, 20);      // the first frames pass no time
    fh::add_action([] {
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(407 * knot * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
    });
    fh::add_frames(10, 20);
    fh::add_key(0x001E);        // A
    fh::add_action([] { autopilot_pitch_mode = ap_pitch_baro; });
    fh::add_key(0x201E);        // Ctrl+A
    const size_t engaged = 13;
    fh::add_frames(1210, 20);
    fh::fly();
    ASSERT_EQ(fh::waits_left_open, 0);
    ASSERT_EQ(trace.size(), engaged + 1210);
    for (size_t i = engaged; i < trace.size(); i += 10) {
        const sample& s = trace[i];
        std::printf("t %6.1f  alt %7.1f  ias %5.1f  hdg %6.2f  thr %.3f  ap %d at %d\n", (s.clock - trace[engaged].clock) / 200.0,
                    s.altitude, s.ias, s.heading, s.throttle, s.ap, s.at);
    }
    // Settled after half a minute: then held to the end.
    const sample& settled = trace[engaged + 300];
    double worst_heading = 0, worst_height = 0, worst_speed = 0, most_throttle = 0;
    for (size_t i = engaged + 1; i < trace.size(); i++) {
        const sample& s = trace[i];
        ASSERT_EQ(s.ap, 1) << i;
        ASSERT_EQ(s.at, 1) << i;
        most_throttle = std::fmax(most_throttle, s.throttle);
        if (i < engaged + 300)
            continue;
        worst_heading = std::fmax(worst_heading, std::fabs(s.heading));
        worst_height = std::fmax(worst_height, std::fabs(s.altitude - settled.altitude));
        worst_speed = std::fmax(worst_speed, std::fabs(s.ias - settled.ias));
    }
    std::printf("worst: heading %.2f deg, height %.1f ft, speed %.1f kt, throttle %.3f\n", worst_heading, worst_height,
                worst_speed, most_throttle);
    EXPECT_NEAR(settled.altitude, 10000, 150);
    EXPECT_NEAR(settled.ias, 350, 10);
    EXPECT_LT(worst_heading, 1.0);
    EXPECT_LT(worst_height, 100.0);
    EXPECT_LT(worst_speed, 5.0);
    EXPECT_LE(most_throttle, 0.75);
}
