// tests/source/models/model_test.cpp
#include "source/models/model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/system/keyboard.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/autopilot.h"
#include "source/models/ground_contact.h"
#include "source/models/engine.h"
#include "source/models/atmos.h"
#include "source/models/aero.h"
#include "source/sound/gamefx.h"
#include "source/weapons/weapons.h"
#include "tests/source/models/model_fixture.h"

using namespace skarn;
using test_support::foot;

// Drives the flight model through the globals the game uses: inputs go in by import_model_inputs
// or update_flight_model, and results come out in the model record, model_vp and the exported
// instrument values. A test sets the surroundings (carrier, waypoint, game flow), calls start() to
// initialise the aircraft, then overwrites the state it cares about and makes one or more calls.
// That order matters, because start() picks heading, gear and engines from what is already set.
// The globals outlive a test, so SetUp puts the inputs, condition flags and view back to zero.
struct driver : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        model_power_input = model_heading_input = model_pitch_input = model_roll_input = 0;
        weapon_launch_overspeed = 0;
        skarn_condition = 0;
        view_mode = 0;
    }
};

TEST_F(driver, a_call_in_the_crash_view_changes_nothing)
{
    start(5000);
    model_id = 0;
    model_power_input = 0x40000000;
    model_roll_input = 0x40000000;
    view_mode = 11;
    viewpoint before = *model_vp;
    navigation_state state = model.state;
    update_flight_model();
    EXPECT_EQ(model_vp->x, before.x);
    EXPECT_EQ(model_vp->z, before.z);
    EXPECT_EQ(model.state.position.z, state.position.z);
    EXPECT_EQ(model.state.u, state.u);
    EXPECT_EQ(model.controls.roll_stick, 0.0);
    EXPECT_EQ(model.controls.throttle_lever_1, 0.0);
    // The inputs are still set, so a roll stick that now moves shows that the zeros above came
    // from the view and not from inputs that never arrived.
    view_mode = 0;
    update_flight_model();
    EXPECT_NE(model.controls.roll_stick, 0.0);
}

// The keyboard throttle: full input, 0x0D held while increasing and 0x0C while decreasing.
struct keyboard_throttle : driver {
    // The keyboard keeps its key states outside the fixture; a key left down here would still
    // count as held in the next test.
    void TearDown() override
    {
        release(0x0D);
        release(0x0C);
        wait_for_throttle_up_release = wait_for_throttle_down_release = 0;
    }
    void press(int32_t scan, int32_t input)
    {
        windows_key_int(scan);
        model_power_input = input;
    }
    void release(int32_t scan)
    {
        // A key release is the press code with the top bit set, so 0x0D is let go by 0x8D.
        windows_key_int(scan | 0x80);
        model_power_input = 0;
    }
    // Imports the inputs without flying a step. The lever stays in model.controls between calls,
    // so repeated calls add up.
    double call()
    {
        import_model_inputs(&model.controls);
        return model.controls.throttle_lever_1;
    }
};

TEST_F(keyboard_throttle, stops_below_military_power_then_clicks_into_the_detent)
{
    start(5000);
    press(0x0D, 0x7FFFFFFF);
    double lever = 0;
    // At 0.05 a call, 40 calls would cover 2.0, twice the lever's travel, so it is the stop that
    // holds it at 0.74.
    for (int i = 0; i < 40; i++)
        lever = call();
    EXPECT_NEAR(lever, 0.74, 1e-12);
    release(0x0D);
    EXPECT_NEAR(call(), 0.74, 1e-12);       // the key still counts as held at the previous call
    EXPECT_NEAR(call(), 0.76, 1e-12);
    EXPECT_NEAR(call(), 0.76, 1e-12);
    // A fresh press is what gets past the detent: 0.76 and three steps of 0.05 make 0.91.
    press(0x0D, 0x7FFFFFFF);
    for (int i = 0; i < 3; i++)
        lever = call();
    EXPECT_NEAR(lever, 0.76 + 3 * 0.05, 1e-6);  // into reheat
}

TEST_F(keyboard_throttle, stops_above_military_power_from_full_reheat_and_jumps_on_the_next_press)
{
    start(5000);
    model.controls.throttle_lever_1 = 1.0;
    press(0x0C, -0x7FFFFFFF);
    double lever = 0;
    // Again far more calls than the travel from 1.0 needs, so 0.78 is a stop and not a point
    // passed on the way.
    for (int i = 0; i < 40; i++)
        lever = call();
    EXPECT_NEAR(lever, 0.78, 1e-12);
    release(0x0C);
    EXPECT_NEAR(call(), 0.78, 1e-12);
    // The second call matters: after the upward stop it is the one that moves the lever to 0.76,
    // while here the lever has to stay.
    EXPECT_NEAR(call(), 0.78, 1e-12);
    press(0x0C, -0x7FFFFFFF);
    EXPECT_NEAR(call(), 0.76, 1e-12);
    // The detent does not stop a key that is still held: the press that jumped to 0.76 carries on
    // below it at the next call.
    lever = call();
    EXPECT_LT(lever, 0.76);
}

TEST_F(keyboard_throttle, never_rests_between_0_73_and_0_75)
{
    start(5000);
    // Both ends belong to the band. No key was held at the call before, so the snap to 0.76 comes
    // at once, without the extra call seen after a release.
    for (double rest : {0.73, 0.74, 0.75}) {
        model.controls.throttle_lever_1 = rest;
        EXPECT_NEAR(call(), 0.76, 1e-12) << rest;
    }
}

TEST_F(driver, stick_values_are_squared_keeping_their_sign_and_the_pedals_reversed)
{
    start(5000);
    // 0x40000000 is half of full input, and 0.5 squared is 0.25. A plain square would lose the
    // sign, so -0x40000000 has to give -0.25; the pedals then turn that into 0.25.
    struct {
        int32_t input;
        double value;
    } cases[] = {{0x40000000, 0.25}, {-0x40000000, -0.25}, {0x7FFFFFFF, 1.0}, {0, 0.0}};
    for (auto c : cases) {
        model_roll_input = model_pitch_input = model_heading_input = c.input;
        import_model_inputs(&model.controls);
        EXPECT_NEAR(model.controls.roll_stick, c.value, 1e-9);
        EXPECT_NEAR(model.controls.pitch_stick, c.value, 1e-9);
        EXPECT_NEAR(model.controls.yaw_pedals, -c.value, 1e-9);
    }
}

// The full model flies on, so each check is a call of a ten-thousandth of a second from a speed
// that gives the airspeed (or the Mach number) asked for at the start's height.
struct overspeed : driver {
    void SetUp() override
    {
        driver::SetUp();
        start(5000);
        model_id = 1;
        set_gear_state(0);
        flaps_state = 0;
        // Has to come after driver::SetUp(), which sets 0.05. The short step keeps the speed from
        // drifting off the asked value before it is checked.
        frame_time = 0.0001;
    }
    void fly_at(double u)
    {
        model.state.u = u;
        // With no sideways or vertical part, the true airspeed is u itself.
        model.state.v = model.state.w = 0.0;
        update_flight_model();
    }
    bool at(int32_t knots)
    {
        double rho = 0.0, a = 0.0;
        // The state's z axis points down, so the altitude is minus z.
        look_up_rho_and_mach_one(-model.state.position.z, &rho, &a);
        // Turns the equivalent airspeed formula round: 421.05 is 1 / 0.002375, the sea level
        // density, and 0.5926 is 1 / 1.6875, from ft/s to knots. The extra half knot puts the
        // result mid-way between whole knots, so that truncation gives the number asked for
        // despite a small change in the step.
        fly_at((knots + 0.5) / (std::sqrt(rho * 421.05263157894734) * 0.5925925925925926));
        EXPECT_EQ(model_airspeed, knots);
        return (skarn_condition & condition_overspeed) != 0;
    }
    bool at_mach(double mach)
    {
        double rho = 0.0, a = 0.0;
        look_up_rho_and_mach_one(-model.state.position.z, &rho, &a);
        fly_at(mach * a);
        // The margin is half of the 0.001 by which the tests miss the limit: 1.851 may come out as
        // 1.8505 and still be above 1.85.
        EXPECT_NEAR(model.aero.mach, mach, 0.0005);
        return (skarn_condition & condition_overspeed) != 0;
    }
};

TEST_F(overspeed, holds_above_the_gear_flap_and_mach_limits)
{
    set_gear_state(3);
    EXPECT_FALSE(at(310));
    EXPECT_TRUE(at(311));
    set_gear_state(0);
    EXPECT_FALSE(at(311));
    flaps_state = 1;
    EXPECT_FALSE(at(275));
    EXPECT_TRUE(at(276));
    // With gear and flaps both up, the Mach limit is the one left to trip.
    flaps_state = 0;
    EXPECT_FALSE(at_mach(1.849));
    EXPECT_TRUE(at_mach(1.851));
    // 400 knots is far below the Mach limit at this height, so the condition comes from this flag
    // alone. It comes last because it would hide the other limits.
    weapon_launch_overspeed = 1;
    EXPECT_TRUE(at(400));
}

TEST_F(overspeed, with_the_master_caution_the_tone_sounds_at_once_then_about_every_980_ticks)
{
    skarn_condition |= condition_master_caution;
    set_gear_state(3);
    game_clock_time = 5000;
    std::vector<int32_t> times;
    for (int i = 0; i < 300; i++) {
        // The count is compared because the same effect repeats, and the last effect's number
        // would not change.
        int32_t before = cockpit_sound_effects_played;
        at(320);
        if (cockpit_sound_effects_played != before)
            times.push_back(game_clock_time);
        game_clock_time += 10;
    }
    // The clock runs from 5000 to 7990, which takes in 5000, 5990, 6980 and 7970; the next would
    // fall at 8960.
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(last_cockpit_sound_effect, 694);
    EXPECT_EQ(times[0], 5000);
    // The clock moves in tens, so the gap is a multiple of 10; 990 is the first step past 980.
    for (size_t i = 1; i < times.size(); i++)
        EXPECT_EQ(times[i] - times[i - 1], 990);
    // Below the limit the due time is dropped: the next overspeed sounds at once.
    at(300);
    int32_t before = cockpit_sound_effects_played;
    at(320);
    EXPECT_EQ(cockpit_sound_effects_played, before + 1);
}

TEST_F(driver, the_gear_is_down_at_a_start_within_65_feet_of_the_sea)
{
    start(65);
    EXPECT_EQ(uc_state, 3);
    EXPECT_EQ(model.undercarriage.gear_down, 0);    // read from the switch at the first call
    start(66);
    EXPECT_EQ(uc_state, 0);
}

TEST_F(driver, engines_and_flaps_at_a_start_in_the_air_on_the_ground_and_in_quick_start)
{
    // The game flow makes a difference on the ground: a quick start there has engines turning at
    // 0.6 and flaps at 1, any other start shown is cold. In the air both flows give a spool of
    // 0.92.
    struct {
        double feet;
        int32_t flow;
        int32_t running;
        double spool;
        int32_t flaps;
    } cases[] = {
        {5000, game_flow_single_missions, 1, 0.4 * 0.8 + 0.6, 0},
        {0, game_flow_single_missions, 0, 0.0, 0},
        {0, game_flow_quick_start, 1, 0.6, 1},
        {5000, game_flow_quick_start, 1, 0.4 * 0.8 + 0.6, 0},
    };
    for (auto c : cases) {
        // Set before start(), which chooses the engine state and flaps from it.
        set_game_flow(c.flow);
        start(c.feet);
        EXPECT_EQ(model.ground.on_ground, c.feet == 0 ? 1 : 0);
        for (const engine_record& e : model.engine.engines) {
            EXPECT_EQ(e.running, c.running) << c.feet << " " << c.flow;
            EXPECT_DOUBLE_EQ(e.spool, c.spool);
        }
        EXPECT_EQ(model_left_engine_running, c.running);
        EXPECT_EQ(flaps_state, c.flaps) << c.feet << " " << c.flow;
    }
}

TEST_F(driver, the_equivalent_airspeed_at_10000_feet_and_500_feet_per_second_is_254_knots)
{
    start(10000);
    model.state.u = 500.0;
    // No update runs here, so the aero record must be worked out from the new speed before the
    // export turns it into instrument readings.
    compute_aero_state_variables(&model.aero, &model.state);
    export_model_outputs();
    double rho = get_rho_from_alt(10000.0);
    // 500 ft/s is 296 knots true; the root of the density ratio, about 0.86 at 10,000 ft, brings
    // it down to 254 after truncation.
    int32_t knots = static_cast<int32_t>(500.0 * std::sqrt(rho / 0.002375) / 1.6875);
    EXPECT_EQ(knots, 254);
    EXPECT_EQ(model_airspeed, knots);
}

// The test carrier: a deck 65 ft up, heading 60 degrees, making 20 ft/s.
struct over_carrier : driver {
    // 11930465 is one degree as a binary angle, 2^32 / 360 rounded, so a full circle wraps round
    // the 32 bits.
    static constexpr int32_t heading = 60 * 11930465;
    void SetUp() override
    {
        driver::SetUp();
        // Follows the base SetUp, which clears the carrier. The speed is in world units, 256 to
        // the foot.
        set_nearest_carrier({1, 20 * 256, heading, sea_x, sea_y});
    }
};

TEST_F(over_carrier, the_start_heading_is_the_carriers_and_the_radar_altitude_is_above_the_deck)
{
    // Well away from the carrier's 60 degrees, so a match below cannot come from this value.
    start_heading = -100 * 11930465;
    start(1000);
    EXPECT_EQ(model_above_carrier, 1);
    // 4.6566e-10 is 2^-31: times pi it turns a binary angle into radians, here 1.047 for 60
    // degrees.
    EXPECT_NEAR(model.state.heading, heading * 3.14159265359 * 4.656612875245797e-10, 1e-12);
    EXPECT_NEAR(model_radar_altitude, 1000.0 - 65.0, 1.0 / 256);
    EXPECT_NEAR(model.ground.carrier_speed, 20.0, 1e-12);
    set_nearest_carrier({});
    start(1000);
    EXPECT_EQ(model_above_carrier, 0);
    EXPECT_NEAR(model.state.heading, -100 * 11930465 * 3.14159265359 * 4.656612875245797e-10, 1e-12);
    EXPECT_NEAR(model_radar_altitude, 1000.0, 1.0 / 256);
    // Below the deck's height but with no carrier near, the height counts from the sea: 50 ft, not
    // 50 - 65.
    start(50);
    EXPECT_NEAR(model_radar_altitude, 50.0, 1.0 / 256);
}

TEST_F(driver, the_start_heading_is_the_bearing_to_the_player_drones_current_waypoint)
{
    static drone_record player;
    static waypoint_record ahead;
    player.current_waypoint = &ahead;
    user_drone = &player;
    // World x runs east and y north, and headings go clockwise from north: a waypoint due east
    // gives 0x40000000, 90 degrees.
    struct { int32_t dx, dy; uint32_t heading; } cases[] = {
        {0x100000, 0, 0x40000000u}, {0, 0x100000, 0}, {-0x100000, 0, 0xC0000000u}, {0, -0x100000, 0x80000000u},
    };
    for (auto c : cases) {
        ahead.x = sea_x + c.dx;
        ahead.y = sea_y + c.dy;
        start_heading = 12345;
        start(5000);
        // The unsigned difference read as signed is the short way round, so a bearing just under
        // 360 degrees counts as close to 0. The margin is a tenth of a degree.
        EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(start_heading - c.heading)), 0.0, 11930465.0 / 10)
            << c.dx << " " << c.dy;
        EXPECT_EQ(start_pitch, 0u);
        EXPECT_EQ(start_roll, 0u);
    }
    // The global would otherwise still steer the start heading of later tests.
    user_drone = nullptr;
}

TEST_F(over_carrier, on_the_deck_the_radar_altitude_does_not_fall_below_zero)
{
    // 60 ft is 5 ft under the deck, which would read as -5 without the lower bound.
    start(60);
    EXPECT_EQ(model.ground.on_deck, 1);
    EXPECT_EQ(model_radar_altitude, 0.0);
    EXPECT_EQ(skarn_on_carrier, 1);
}

// Offsets held on the carrier while it turns by a fixed amount per call.
struct turning_carrier : over_carrier {
    void turn(int32_t calls, double per_call)
    {
        // Whole binary-angle steps no larger than the turn asked for.
        auto step = static_cast<int32_t>(per_call / (3.14159265359 * 4.656612875245797e-10));
        // Headings count from zero in each turn(), not from where the last one ended: turn(1)
        // followed by turn(20) ends at 20 steps, not 21.
        for (int32_t i = 1; i <= calls; i++) {
            // The heading wraps as a binary angle does.
            const auto heading = static_cast<int32_t>(static_cast<uint32_t>(step) * static_cast<uint32_t>(i));
            set_nearest_carrier({1, 0, heading, sea_x, sea_y});
            update_flight_model();
        }
    }
    void hold(int32_t x, int32_t y)
    {
        // Held on the deck by the catapult, so that the full model keeps it locked.
        set_nearest_carrier({1, 0, 0, sea_x, sea_y});
        // The carrier must be placed before this for a start on its deck, and the lock and offsets
        // set after it, since it initialises the model.
        start(65);
        model_id = 1;
        game_clock_time = 3000;
        model.undercarriage.attached = 1;
        model.ground.locked = 1;
        model.ground.offset_x = x;
        model.ground.offset_y = y;
    }
};

TEST_F(turning_carrier, turns_of_a_ten_thousandth_radian_or_less_add_up_until_they_are_followed)
{
    hold(3000, 85000);
    turn(1, 0.0001);
    EXPECT_EQ(model.ground.offset_x, 3000);
    EXPECT_EQ(model.ground.offset_y, 85000);
    EXPECT_EQ(model_vp->x, sea_x + 3000);
    EXPECT_EQ(model_vp->y, sea_y + 85000);
    // Twenty such calls turn the offset by their sum, as one turn would.
    turn(20, 0.0001);
    const double turned = std::atan2(model.ground.offset_x, model.ground.offset_y) - std::atan2(3000.0, 85000.0);
    // The margin is a fifth of one call's turn, so a single lost call would fail.
    EXPECT_NEAR(turned, 0.002, 0.00002);
    EXPECT_NEAR(std::hypot(model.ground.offset_x, model.ground.offset_y), std::hypot(3000.0, 85000.0), 1.0);
}

TEST_F(turning_carrier, turns_offsets_by_the_carriers_turn_keeping_their_length)
{
    // 157 calls of 0.01 rad make about a quarter turn. The offsets are whole units, so rounding at
    // each call could shrink or stretch them; the long case gives such drift 18,000 calls to build
    // up.
    struct {
        int32_t x, y;
        int32_t calls;
        double per_call;
    } cases[] = {{0, 85000, 157, 0.01}, {85000, 0, 157, 0.01}, {-26400, 84480, 157, -0.01},
                 // A whole circle at one degree a second in frames of 0.02 s.
                 {-26400, 84480, 18000, 2 * 3.14159265358979 / 18000}};
    for (auto c : cases) {
        hold(c.x, c.y);
        turn(c.calls, c.per_call);
        const double x = model.ground.offset_x, y = model.ground.offset_y;
        EXPECT_NEAR(std::hypot(x, y), std::hypot(c.x, c.y), 4.0) << c.calls;
        // Angles from world +y towards +x, against the binary-angle steps the carrier took.
        const double step = static_cast<int32_t>(c.per_call / (3.14159265359 * 4.656612875245797e-10)) *
                            (3.14159265359 * 4.656612875245797e-10);
        double turned = std::atan2(x, y) - std::atan2(c.x, c.y) - step * c.calls;
        // Brings the difference into -pi to pi, so the whole circle compares as 0 and not as -2
        // pi.
        turned = std::remainder(turned, 2 * 3.14159265358979);
        EXPECT_NEAR(turned * std::hypot(c.x, c.y), 0.0, 8.0) << c.calls;     // units along the arc
        EXPECT_EQ(model_vp->x, sea_x + model.ground.offset_x);
        EXPECT_EQ(model_vp->y, sea_y + model.ground.offset_y);
    }
}

TEST_F(turning_carrier, an_aircraft_held_to_the_deck_keeps_its_place_when_the_carrier_goes_out_of_reach)
{
    hold(3000, 85000);
    turn(1, 0.0);
    // The position here is zero too: an aircraft still placed from the record would jump to 3000,
    // 85000.
    set_nearest_carrier({0, 0, 0, 0, 0});
    update_flight_model();
    EXPECT_EQ(model_vp->x, sea_x + 3000);
    EXPECT_EQ(model_vp->y, sea_y + 85000);
}

TEST_F(driver, an_unknown_model_id_is_fatal_in_the_update_and_any_but_the_full_model_in_a_reposition)
{
    start(5000);
    model_id = 7;
    // The exit happens in a child process, so the test goes on afterwards with its own state
    // untouched.
    EXPECT_EXIT(update_flight_model(), testing::ExitedWithCode(255), "Invalid Model Id - for update");
    model_id = 0;
    EXPECT_EXIT(reposition_model(), testing::ExitedWithCode(255), "Invalid Model Id - for reposition");
    model_id = 1;
    // Called directly: a fatal exit here would end the whole test program.
    reposition_model();
}

TEST_F(driver, a_drop_puts_the_aircraft_anywhere_with_its_attitude_and_speed)
{
    start(5000);
    vec3d at{sea_x + 1000, sea_y - 2000, 3000 * foot};
    drop_into_flight_model(&at, 90 * 11930465, 10 * 11930465, 0, 600 * 256, 20 * 256, 80);
    // The state holds feet with x north and y east, so world y becomes position.x.
    EXPECT_NEAR(model.state.position.x, (sea_y - 2000) / 256.0, 1e-9);
    EXPECT_NEAR(model.state.position.z, -3000.0, 1e-9);
    EXPECT_EQ(model.state.u, 600.0);
    // Climb is positive in the call, but w points down, hence the minus sign.
    EXPECT_EQ(model.state.w, -20.0);
    EXPECT_NEAR(model.state.heading, 3.14159265359 / 2, 1e-6);
    EXPECT_EQ(model.engine.engines[0].spool, 0.99);
    EXPECT_NEAR(model.controls.power_setting_2, 0.8, 1e-12);
    // The drop fills the model's state; the export carries it to the viewpoint and the binary
    // angles checked next.
    export_model_outputs();
    EXPECT_EQ(model_vp->x, sea_x + 1000);
    EXPECT_NEAR(model_heading, 90 * 11930465, 400);
    EXPECT_NEAR(model_pitch, 10 * 11930465, 400);
}

TEST_F(driver, lights_at_flight_start_follow_the_gear)
{
    set_gear_state(3);
    turn_on_lights();
    EXPECT_EQ(lights_data[gear_light].state, 1);
    set_gear_state(0);
    turn_on_lights();
    EXPECT_EQ(lights_data[gear_light].state, 0);
    EXPECT_EQ(lights_data[bar_green_light].state, 0);
}

TEST_F(driver, the_flight_model_keys_are_bound_to_their_handlers)
{
    register_flight_model_keys();
    // 0x001E and 0x201E share their low byte but lead to different handlers, so the lookup has to
    // tell whole codes apart.
    struct {
        int32_t code;
        key_handler handler;
    } cases[] = {{0x2015, turn_engine1_off}, {0x500E, quick_engine_start}, {0x000B, set_100_percent_mil_power},
                 {0x0007, set_60_percent_mil_power}, {0x001E, toggle_autopilot}, {0x201E, toggle_autothrottle}};
    for (auto c : cases) {
        key_map_entry* entry = get_keymap_for_this_key_call(c.code);
        // Stops the test on a missing entry, which the next line would read through.
        ASSERT_NE(entry, nullptr) << c.code;
        EXPECT_EQ(entry->handler, c.handler) << c.code;
    }
}

TEST_F(driver, the_apu_shuts_down_once_both_engines_run_and_its_time_has_passed)
{
    // An air start leaves both engines running, which the shutdown needs.
    start(5000);
    model.engine.apu_running = 1;
    model.engine.apu_off_time = 4000;
    ifei_apu_switch_pos = 0;
    game_clock_time = 3999;
    export_model_outputs();
    EXPECT_EQ(model.engine.apu_running, 1);
    // The off time itself already counts as passed.
    game_clock_time = 4000;
    export_model_outputs();
    EXPECT_EQ(model.engine.apu_running, 0);
    EXPECT_EQ(ifei_apu_switch_pos, 1);
}
