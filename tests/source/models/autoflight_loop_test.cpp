// tests/source/models/autoflight_loop_test.cpp
// The autopilot flown through the flight thread and the frame loop on the manual timer: the
// keys go through the keyboard as the window passes them on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "source/controls.h"
#include "source/drone/user_drone.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "library/3dvisual/terrain.h"
#include "source/avionics/faults.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/models/autopilot.h"
#include "source/models/engine_faults.h"
#include "source/models/landing_eval.h"
#include "source/models/model.h"
#include "source/models/terrain_follow.h"
#include "source/sound/gamefx.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tools/datagen/terrain.h"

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

namespace {

// An air start over a point at a height (ft) and a true airspeed (kt), heading north, then A
// with a pitch mode picked: the script's first entries.
void air_start_on_autopilot(int32_t x, int32_t y, int32_t feet = 10000, double knots = 407,
                            int32_t pitch_mode = ap_pitch_baro)
{
    model_id = 1;
    no_crashes = 0;         // in the air, where a crash is the test's
    setup_morv_drone();
    model_vp->x = x;
    model_vp->y = y;
    model_vp->z = feet * foot;
    start_heading = 0;
    infinite_fuel = 1;
    fh::add_frames(3, 20);
    fh::add_action([knots] {
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(knots * knot * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
    });
    fh::add_frames(5, 20);
    fh::add_key(0x001E);
    fh::add_action([pitch_mode] { autopilot_pitch_mode = pitch_mode; });
    fh::add_frames(5, 20);
}

// Over the island's flat land, which a minute's flight north does not leave (a crash onto the
// water is recorded apart).
constexpr int32_t island_x = 124 << 20, island_y = 120 << 20;

} // namespace

TEST_F(autoflight_loop, a_left_engine_fire_without_the_extinguisher_ends_the_flight_with_die_code_3)
{
    air_start_on_autopilot(island_x, island_y);
    int32_t lit = 0, died = 0, code = 0;
    fh::add_action([&] {
        generate_fire_engine1();
        lit = game_clock_time;
    });
    fh::frame_end = [&](fh::trace_line&) {
        if (die_flag && !died) {
            died = game_clock_time;
            code = die_flag;
        }
    };
    fh::add_frames(650, 20);
    fh::fly();
    std::printf("destroyed %.1f s after the fire\n", (died - lit) / 200.0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(crash_evaluation.crash_kind, 1);
    EXPECT_GE(died - lit, 10 * 200);
    EXPECT_LE(died - lit, 59 * 200 + 20);
}

TEST_F(autoflight_loop, shift_y_and_shift_e_put_the_fire_out_400_ticks_after_the_discharge)
{
    air_start_on_autopilot(island_x, island_y);
    fh::add_action([] { generate_fire_engine1(); });
    fh::add_frames(5, 20);
    fh::add_key(0x4015);        // Shift+Y
    fh::add_frames(2, 20);
    fh::add_key(0x4012);        // Shift+E
    int32_t out = 0;
    std::vector<int32_t> fire_out_sounds;
    int32_t played = 0;
    fh::frame_end = [&](fh::trace_line&) {
        if (extinguish_time > 0 && !out && !skarn_faults.engine_fire[0])
            out = game_clock_time;
        if (cockpit_sound_effects_played != played && last_cockpit_sound_effect == 690)
            fire_out_sounds.push_back(game_clock_time);
        played = cockpit_sound_effects_played;
    };
    fh::add_frames(100, 20);
    fh::fly();
    EXPECT_EQ(die_flag, 0);
    EXPECT_EQ(extinguisher_usedup, 1);
    ASSERT_GT(out, 0);
    EXPECT_GT(out - extinguish_time, 400);
    EXPECT_LE(out - extinguish_time, 420);
    ASSERT_EQ(fire_out_sounds.size(), 2u);
    EXPECT_EQ(fire_out_sounds[0], out);
    EXPECT_NEAR(fire_out_sounds[1] - out, 1000, 20);
}

TEST_F(autoflight_loop, a_bleed_air_failure_rolls_the_cascade_and_fails_the_oxygen_at_8x_time)
{
    lantirn_fitted = 1;
    vek_sensors.station[0].type = 5;
    // South over the sea, so that 20 minutes north stay on the map.
    air_start_on_autopilot(sea_x, 0x1000000);
    fh::add_key(0x201E);
    for (int32_t i = 0; i < 3; i++)
        fh::add_key(0x000F);    // Tab: 2x, 4x, 8x
    int32_t failed = 0, first_roll = 0, oxygen = 0, fastest = 0;
    fh::add_action([&] {
        generate_bleed_air_fail_engine1();
        failed = game_clock_time;
    });
    fh::frame_end = [&](fh::trace_line&) {
        fastest = std::max(fastest, accelerated_time);
        if (!failed)
            return;
        if (!first_roll && (skarn_faults.bits[0] | skarn_faults.bits[1] | skarn_faults.bits[2] | (skarn_faults.bits[3] & 0x10)))
            first_roll = game_clock_time - failed;
        if (!oxygen && skarn_fault_bit(fault_oxygen))
            oxygen = game_clock_time - failed;
    };
    // 0.8 s of flight a frame.
    fh::add_frames(1600, 20);
    fh::fly();
    std::printf("first roll after %d ticks, oxygen after %d, at %dx\n", first_roll, oxygen, fastest);
    EXPECT_EQ(fastest, 8);
    EXPECT_GE(first_roll, 132000);
    EXPECT_LE(first_roll, 192000 + 160);
    EXPECT_GE(oxygen, 192000);
    EXPECT_LE(oxygen, 252000 + 160);
    EXPECT_EQ(die_flag, 0);
    lantirn_fitted = 0;
}

TEST_F(autoflight_loop, hsel_90_degrees_right_turns_within_the_bank_limit_captures_and_holds)
{
    air_start_on_autopilot(sea_x, sea_y);
    fh::add_key(0x201E);
    fh::add_action([] {
        mpcd_settings.selected_heading = 90;
        autopilot_heading_mode = ap_hdg_select;
    });
    double steepest = 0, captured = 0, start = 0, height = 0, worst_height = 0;
    fh::frame_end = [&](fh::trace_line&) {
        if (autopilot_heading_mode == ap_hdg_select && !start) {
            start = game_clock_time;
            height = -model.state.position.z;
        }
        if (!start)
            return;
        steepest = std::fmax(steepest, model.state.roll / degree);
        worst_height = std::fmax(worst_height, std::fabs(-model.state.position.z - height));
        if (!captured && autopilot_heading_mode == ap_hdg_hold)
            captured = game_clock_time;
    };
    fh::add_frames(1200, 20);
    fh::fly();
    std::printf("steepest bank %.1f, HHOLD after %.1f s, height within %.1f ft\n", steepest, (captured - start) / 200.0,
                worst_height);
    // A right turn inside the 52.5 to 60 degree limit at altitude.
    EXPECT_GT(steepest, 30.0);
    EXPECT_LT(steepest, 60.5);
    EXPECT_GT(captured, 0);
    EXPECT_NEAR(std::remainder(model.state.heading, 2 * 3.14159265359) / degree, 90.0, 1.0);
    EXPECT_LT(worst_height, 300.0);
    // Only the TACAN coupling calls the up-front control's legend.
    EXPECT_TRUE(fh::calls_named("auto_switch_ufc_ap_hdg_mode").empty());
}

TEST_F(autoflight_loop, ralt_at_500_ft_rides_over_the_hills_without_touching)
{
    // North over the sea towards the island's highest hill and on across the island.
    const datagen::hill& top = datagen::island_hills[0];
    air_start_on_autopilot(top.x << 20, (top.y - 14) << 20, 500, 450, ap_pitch_radar);
    fh::add_key(0x201E);
    double lowest = 1e9, highest_ground = 0, last_ground = 0, set_height = 0;
    int32_t rises = 0, steering_before_rise = 0, touched = 0, crashed = 0;
    int64_t queries = 0, sub_steps = 0, last_queries = terrain_following_queries;
    fh::frame_end = [&](fh::trace_line& t) {
        int64_t asked = terrain_following_queries - last_queries;
        last_queries = terrain_following_queries;
        if (autopilot_pitch_mode != ap_pitch_radar || !model.autoflight.ap_engaged)
            return;
        set_height = model.autoflight.ralt_set_height;
        if (asked) {
            queries += asked;
            sub_steps += static_cast<int64_t>(t.model_deltas.size()) * 10;
        }
        double ground = get_terrain_elevation(model_vp->x, model_vp->y) / 256.0;
        lowest = std::fmin(lowest, model_radar_altitude);
        highest_ground = std::fmax(highest_ground, ground);
        // Each rise met near the set height finds the ride angle already steering (one met well
        // above it is left to the altitude law).
        if (last_ground < 10.0 && ground >= 10.0 && model_radar_altitude < 1.5 * set_height) {
            std::printf("rise at %.1f s: radar %.0f ft, ride angle %.2f\n", game_clock_time / 200.0,
                        model_radar_altitude, model.autoflight.ride_angle);
            rises++;
            steering_before_rise += model.autoflight.terrain_warning;
        }
        last_ground = ground;
        touched |= model.ground.on_ground;
        crashed |= die_flag;
    };
    // 28 posts of some 4,100 ft at 750 ft/s.
    fh::add_frames(1600, 20);
    fh::fly();
    std::printf("set height %.0f ft; lowest radar altitude %.1f ft over ground up to %.0f ft; %d rises\n", set_height,
                lowest, highest_ground, rises);
    EXPECT_NEAR(set_height, 500, 15);
    EXPECT_GT(highest_ground, 2000.0);
    EXPECT_GT(rises, 0);
    EXPECT_EQ(steering_before_rise, rises);
    EXPECT_GT(lowest, 150.0);
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(crashed, 0);
    EXPECT_GT(model_vp->y, (top.y + 14) << 20) << "across the island";
    // Twenty heights a sub-step.
    EXPECT_EQ(queries, sub_steps * 20);
}
