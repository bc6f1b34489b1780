// tests/source/models/autoflight_flight_test.cpp
// Whole flights of the full model under the autopilot and autothrottle and with engine faults,
// call by call at 50 calls a second with the game clock moved on, traced once a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/system/keyboard.h"
#include "source/avionics/faults.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/menus/gamethrd.h"
#include "source/models/autopilot.h"
#include "source/models/engine.h"
#include "source/models/engine_faults.h"
#include "source/models/fullmodel.h"
#include "source/models/landeval.h"
#include "source/models/terrain_follow.h"
#include "source/sound/gamefx.h"
#include "source/weapons/weapons.h"
#include "library/maths/random.h"
#include "tests/source/models/full_fixture.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
using test_support::knot;

namespace {

// Radians in one degree. The model's angles are in radians, so dividing by this gives degrees.
constexpr double degree = 0.01745329251994444;

// Flies the full model without the frame loop: a test sets up an air start, presses keys and calls
// step(), which keeps the flight time and the game clock in step with the model.
struct autoflight_flight : test_support::full_model_fixture {
    double time = 0.0;
    // Starting at -1 makes the first step print a trace line.
    double last_trace = -1.0;

    void SetUp() override
    {
        // The base fixture is set up first, then the keys are registered so that press() can find
        // their handlers.
        full_model_fixture::SetUp();
        register_flight_model_keys();
        frame_time = 0.02;
    }
    // An air start with the engines running on their own thrust.
    void air_start_at(double feet, double knots, int32_t x = sea_x, int32_t y = sea_y, int32_t heading = 0)
    {
        start(feet, x, y);
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        // The speed goes in as 1/256 ft/s: 407 kt is about 687 ft/s, passed as roughly 175,900.
        drop_into_flight_model(&p, heading, 0, 0, static_cast<int32_t>(knots * knot * 256), 0, 0);
        infinite_fuel = 1;
        engine_thrust_fixed = 0;
        for (engine_record& e : model.engine.engines)
            e.running = 1;
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
    }
    // A key as the keyboard hands it to its handler.
    void press(int32_t code)
    {
        key_map_entry* entry = get_keymap_for_this_key_call(code);
        // A failed assertion here leaves only press(), not the calling test, but it does keep a
        // missing entry from being dereferenced.
        ASSERT_NE(entry, nullptr) << code;
        entry->handler(code);
    }
    // The model's z axis points down, so height is its negative.
    double altitude() const { return -model.state.position.z; }
    double ias() const { return model.aero.indicated_airspeed * 0.5924170616; }
    // The remainder folds the heading into -180 to 180 degrees, so 350 reads as -10.
    double heading_degrees() const { return std::remainder(model.state.heading, 2 * 3.14159265359) / degree; }
    // One call of 0.02 s, a trace line every second.
    void step()
    {
        update_flight_model();
        time += frame_time;
        // The clock runs at 200 ticks a second, so 0.02 s is 4 ticks. It moves after the update,
        // which means the model ran at the clock value 4 below the one a test reads after step().
        game_clock_time += 4;
        // Fifty additions of 0.02 may sum to slightly less than 1, and the small allowance keeps
        // the trace from slipping by a call.
        if (time - last_trace >= 1.0 - 1e-9) {
            last_trace = time;
            std::printf("t %6.1f  alt %7.1f  radar %7.1f  ias %5.1f  hdg %6.1f  bank %6.1f  pitch %5.1f  thr %.3f"
                        "  modes %d/%d  warn %d ride %5.2f\n",
                        time, altitude(), model_radar_altitude, ias(), heading_degrees(), model.state.roll / degree,
                        model.state.pitch / degree, model.controls.throttle_command_1, autopilot_heading_mode,
                        autopilot_pitch_mode, model.autoflight.terrain_warning, model.autoflight.ride_angle);
        }
    }
};

} // namespace

TEST_F(autoflight_flight, hhold_and_balt_at_10000_ft_and_350_kt_hold_hands_off_with_the_autothrottle)
{
    // 407 kt true is about 350 kt indicated at 10,000 ft.
    air_start_at(10000, 407);
    for (int32_t i = 0; i < 50; i++)
        step();
    // A engages the autopilot in its flight-start modes; the pilot picks BALT; Ctrl+A the
    // autothrottle, which captures the present speed.
    press(0x001E);
    EXPECT_EQ(autopilot_heading_mode, ap_hdg_hold);
    EXPECT_EQ(autopilot_pitch_mode, ap_pitch_attitude);
    autopilot_pitch_mode = ap_pitch_baro;
    press(0x201E);
    step();
    ASSERT_EQ(model.autoflight.ap_engaged, 1);
    ASSERT_EQ(model.autoflight.at_engaged, 1);
    // The heading is measured against the one flown at engagement, height and speed against the
    // values the autopilot and autothrottle captured.
    double heading = heading_degrees(), height = model.autoflight.commanded_altitude, speed = model.autoflight.commanded_speed;
    EXPECT_NEAR(height, 10000, 100);
    EXPECT_NEAR(speed, 350, 5);
    double worst_heading = 0, worst_height = 0, worst_speed = 0, most_throttle = 0;
    while (time < 121.0) {
        step();
        most_throttle = std::fmax(most_throttle, model.controls.throttle_command_1);
        // The errors count only from 30 s on, once the engagement has settled. The throttle peak
        // above is taken over the whole run.
        if (time < 30.0)
            continue;
        // Taking the remainder of the difference keeps a pass through 180 degrees from looking
        // like an error of nearly 360.
        worst_heading = std::fmax(worst_heading, std::fabs(std::remainder(heading_degrees() - heading, 360.0)));
        worst_height = std::fmax(worst_height, std::fabs(altitude() - height));
        worst_speed = std::fmax(worst_speed, std::fabs(ias() - speed));
    }
    std::printf("worst: heading %.2f deg, height %.1f ft, speed %.1f kt, throttle %.3f\n", worst_heading, worst_height,
                worst_speed, most_throttle);
    EXPECT_LT(worst_heading, 1.0);
    EXPECT_LT(worst_height, 100.0);
    EXPECT_LT(worst_speed, 5.0);
    EXPECT_LE(most_throttle, 0.75);
}

TEST_F(autoflight_flight, hsel_90_degrees_right_turns_within_the_bank_limit_captures_and_holds)
{
    air_start_at(10000, 407);
    step();
    // Cleared here so that a pointer still null at the end shows that nothing set the legend
    // during the turn.
    ufc_ap_hdg_mode_legend = nullptr;
    press(0x001E);
    autopilot_pitch_mode = ap_pitch_baro;
    press(0x201E);
    mpcd_settings.selected_heading = 90;
    autopilot_heading_mode = ap_hdg_select;
    double steepest = 0, captured_at = -1, worst_height = 0, height = altitude();
    while (time < 120.0) {
        step();
        // Right bank is positive and the sign is kept, so a turn to the left would leave the peak
        // near zero and fail the check for more than 30 degrees.
        steepest = std::fmax(steepest, model.state.roll / degree);
        worst_height = std::fmax(worst_height, std::fabs(altitude() - height));
        // The test selects the heading mode once. The change back to hold comes from the autopilot
        // at capture, and the first call that shows it is recorded.
        if (captured_at < 0 && autopilot_heading_mode == ap_hdg_hold)
            captured_at = time;
    }
    std::printf("steepest bank %.1f, captured at %.1f s, height within %.1f ft\n", steepest, captured_at, worst_height);
    // Right turn, never past the 52.5 to 60 degree limit at altitude.
    EXPECT_GT(steepest, 30.0);
    EXPECT_LT(steepest, 60.5);
    ASSERT_GT(captured_at, 0.0);
    EXPECT_NEAR(heading_degrees(), 90.0, 1.0);
    EXPECT_LT(worst_height, 300.0);
    // Only the TACAN coupling calls the up-front control's legend.
    EXPECT_EQ(ufc_ap_hdg_mode_legend, nullptr);
}

TEST_F(autoflight_flight, ralt_at_500_ft_rides_over_the_hills_without_touching)
{
    // North over the sea towards the island's highest hill.
    const datagen::hill& top = datagen::island_hills[0];
    // One hill grid unit is 1 << 20 in position units of 1/256 ft, or 4,096 ft, so the run starts
    // about 57,000 ft south of the hill.
    int32_t x = top.x << 20, y = (top.y - 14) << 20;
    air_start_at(500, 450, x, y);
    step();
    press(0x001E);
    press(0x201E);
    autopilot_pitch_mode = ap_pitch_radar;
    step();
    EXPECT_NEAR(model.autoflight.ralt_set_height, 500, 10);
    double lowest = 1e9, highest_ground = 0;
    int32_t ride_before_rise = 0, rises = 0;
    double last_ground = 0;
    // The counter is read after the engaging steps, so the difference covers the loop alone: 10
    // sub-steps of 20 heights, 200 a call.
    int64_t queries = terrain_following_queries;
    int32_t calls = 0;
    // The flight ends 14 grid units beyond the hill. The 300 s limit stops a run that never gets
    // there.
    while (model_vp->y < (top.y + 14) << 20 && time < 300.0) {
        step();
        calls++;
        double ground = get_terrain_elevation(model_vp->x, model_vp->y) / 256.0;
        lowest = std::fmin(lowest, model_radar_altitude);
        highest_ground = std::fmax(highest_ground, ground);
        // Each start of a rise under the aircraft finds the ride angle already steering.
        if (ground > last_ground + 1.0 && last_ground < 10.0 && ground >= 10.0) {
            rises++;
            // The warning adds 1 when it is set, so the sum equals the number of rises only if it
            // was set at every one of them.
            ride_before_rise += model.autoflight.terrain_warning;
        }
        last_ground = ground;
        ASSERT_EQ(model.ground.on_ground, 0) << time;
        ASSERT_EQ(die_flag, 0) << time;
    }
    std::printf("lowest radar altitude %.1f ft over ground up to %.0f ft; %d rises\n", lowest, highest_ground, rises);
    EXPECT_GT(highest_ground, 2000.0);
    EXPECT_GT(rises, 0);
    EXPECT_EQ(ride_before_rise, rises);
    EXPECT_GT(lowest, 150.0);
    // Twenty heights a sub-step.
    EXPECT_EQ(terrain_following_queries - queries, static_cast<int64_t>(calls) * 10 * 20);
}

TEST_F(autoflight_flight, an_unchecked_engine_fire_destroys_the_aircraft_in_10_to_59_s)
{
    for (uint32_t seed : {3u, 11u}) {
        // The framework has already called this once. Calling it again for each seed starts the
        // second flight from a fresh model instead of the wreck of the first.
        SetUp();
        skarn::srand(seed);
        // A flag left at 3 by the first seed would end the second seed's loop before its first
        // step.
        initialise_die_flag();
        // Over the island's flat land, which the flight crosses in a minute (over water the
        // crash is recorded as one onto the sea).
        air_start_at(10000, 407, 124 << 20, 120 << 20);
        step();
        press(0x001E);
        autopilot_pitch_mode = ap_pitch_baro;
        generate_fire_engine1();
        int32_t lit = game_clock_time;
        // 20,000 ticks are 100 s, well past the 59 s limit, so a fire that never destroys the
        // aircraft fails the checks instead of looping forever.
        while (!die_flag && game_clock_time < lit + 20000)
            step();
        int32_t burned = game_clock_time - lit;
        std::printf("seed %u: destroyed after %.2f s\n", seed, burned / 200.0);
        EXPECT_EQ(die_flag, 3);
        EXPECT_EQ(crash_evaluation.crash_kind, 1);
        EXPECT_GE(burned, 10 * 200);
        // The latest end is 59 s, or 11,800 ticks, with two calls of 4 ticks allowed on top.
        EXPECT_LE(burned, 59 * 200 + 8);
        EXPECT_GT(thrust_loss_factor[0], 0.0);
    }
}

TEST_F(autoflight_flight, shift_y_and_shift_e_put_the_fire_out_400_ticks_after_the_discharge)
{
    air_start_at(10000, 407);
    step();
    press(0x001E);
    autopilot_pitch_mode = ap_pitch_baro;
    generate_fire_engine1();
    step();
    press(0x4015);      // Shift+Y selects the left engine
    step();
    EXPECT_EQ(fire_extng_switch_pos, 2);
    press(0x4012);      // Shift+E discharges
    step();
    ASSERT_EQ(extinguisher_active, 1);
    double discharged = extinguish_time;
    int32_t out_at = 0;
    std::vector<int32_t> fire_out_sounds;
    // 2,000 ticks leave room for the fire to go out after about 400 and for the second sound 1,000
    // later.
    while (game_clock_time < discharged + 2000) {
        // The play count is compared across the call because the same sound played twice would
        // leave the last sound number unchanged.
        int32_t played = cockpit_sound_effects_played;
        step();
        // The tick the call ran at.
        int32_t tick = game_clock_time - 4;
        if (!out_at && !skarn_faults.engine_fire[0])
            out_at = tick;
        if (cockpit_sound_effects_played != played && last_cockpit_sound_effect == 690)
            fire_out_sounds.push_back(tick);
    }
    EXPECT_EQ(die_flag, 0);
    EXPECT_GT(out_at - discharged, 400);
    // The fire goes out once more than 400 ticks have passed. With a call every 4 ticks, that is
    // seen by 404 at the latest.
    EXPECT_LE(out_at - discharged, 404);
    ASSERT_EQ(fire_out_sounds.size(), 2u);
    EXPECT_EQ(fire_out_sounds[0], out_at);
    EXPECT_EQ(fire_out_sounds[1] - out_at, 1000);
    EXPECT_EQ(extinguisher_usedup, 1);
}

TEST_F(autoflight_flight, a_bleed_air_failure_rolls_the_cascade_and_fails_the_oxygen_in_time)
{
    lantirn_fitted = 1;
    vek_sensors[0].type = 5;
    air_start_at(10000, 407);
    step();
    press(0x001E);
    autopilot_pitch_mode = ap_pitch_baro;
    press(0x201E);
    // 8x accelerated time: each call is 0.16 s of flight and 32 ticks.
    frame_time = 0.16;
    // From here the loop calls the model directly, since step() would add only 4 ticks a call
    // where 0.16 s needs 32.
    generate_bleed_air_fail_engine1();
    int32_t failed = game_clock_time, first_roll = 0, oxygen = 0;
    // The limit of 260,000 ticks lies past the latest oxygen failure accepted below, so a fault
    // that never comes ends the loop and fails a check.
    while ((!first_roll || !oxygen) && game_clock_time < failed + 260000) {
        update_flight_model();
        game_clock_time += 32;
        // A set bit in the first three words counts as a roll, but in the fourth only 0x10 does.
        if (!first_roll && (skarn_faults.bits[0] | skarn_faults.bits[1] | skarn_faults.bits[2] | (skarn_faults.bits[3] & 0x10)))
            first_roll = game_clock_time - failed;
        if (!oxygen && skarn_fault_bit(fault_oxygen))
            oxygen = game_clock_time - failed;
    }
    std::printf("first roll after %d ticks, oxygen after %d; altitude %.0f ft\n", first_roll, oxygen, altitude());
    // At 200 ticks a second the first roll is due 11 to 16 minutes after the failure and the
    // oxygen 16 to 21 minutes after it. The extra 32 ticks are one call.
    EXPECT_GE(first_roll, 132000);
    EXPECT_LE(first_roll, 192000 + 32);
    EXPECT_GE(oxygen, 192000);
    EXPECT_LE(oxygen, 252000 + 32);
    EXPECT_EQ(die_flag, 0);
    // The flag is a global that outlives this test, so it is put back for the tests that follow.
    lantirn_fitted = 0;
}
