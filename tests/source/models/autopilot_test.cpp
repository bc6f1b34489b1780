// tests/source/models/autopilot_test.cpp
#include "source/models/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/aero.h"
#include "source/models/approach.h"
#include "source/models/model.h"
#include "tests/source/models/full_fixture.h"

using namespace skarn;
using test_support::knot;

namespace {

// Exercises the autopilot and autothrottle laws by writing the shared simulation state directly,
// calling one law and comparing the commands it leaves behind. The fixture puts the aircraft in
// steady flight and offers a waypoint and an engaged autopilot as starting points. The tests then
// walk case tables through the status logic, which decides what is engaged, and through the
// throttle, roll, pitch and secondary control laws. The laws remember earlier calls through
// last-mode, edge and capture flags, so the order of set-up and calls matters. State carries over
// between the cases of a loop unless a case resets it or calls SetUp again.
constexpr double degree = 0.01745329252;
constexpr double pi = 3.14159265358979323846;
// Heights are scaled by 256 units a foot in route(), so this is 6076 ft: 6076 * 256 = 1555456.
constexpr int32_t nm = 1555456;     // world units

// Owns the drone and waypoint that user_drone is pointed at, so a test can place a waypoint
// without building a mission. With no call to route() the laws run without the fixture's waypoint.
struct autoflight : test_support::full_model_fixture {
    drone_record player{};
    waypoint_record waypoint{};

    // Starts at 10,000 ft and 350 knots and flies briefly before the options and faults are
    // cleared, so the laws see a model that has already run. Some tests call this again inside a
    // loop to give their cases the same starting state.
    void SetUp() override
    {
        full_model_fixture::SetUp();
        air_start(10000, 350 * knot);
        fly(1);
        mpcd_settings = {};
        auto_engage_autothrottle = assisted_landings = auto_flap_adjust = 0;
        skarn_faults = {};
    }
    // The global may point at the fixture's own player member, which dies with the fixture, so the
    // pointer must not outlive the test.
    void TearDown() override { user_drone = nullptr; }
    // The player drone's current waypoint: a type at an offset from the aircraft (world units).
    void route(int32_t type, int32_t dx = 0, int32_t dy = 10 * nm, int32_t feet = 10000, int32_t knots = 300)
    {
        // The position is fixed from where the aircraft is at this call and does not follow it
        // afterwards. Height and speed are scaled too: 10000 ft becomes 2560000 and 300 knots
        // becomes 129600. A second call overwrites the same waypoint.
        waypoint.type = type;
        waypoint.x = model_vp->x + dx;
        waypoint.y = model_vp->y + dy;
        waypoint.z = feet * 256;
        waypoint.speed = knots * 432;
        player.current_waypoint = &waypoint;
        user_drone = &player;
    }
    // Engaged with the modes already entered.
    void engage(int32_t heading_mode, int32_t pitch_mode)
    {
        // The status call comes first so that the engagement is processed before the modes are
        // written. Setting the last modes equal to the present ones and clearing the edge keeps
        // the laws from treating the next call as a mode entry. A test that wants the entry
        // behaviour changes the last mode or the edge afterwards.
        autopilot_state = 1;
        determine_autoflight_status();
        autopilot_heading_mode = last_autopilot_hdg_mode = heading_mode;
        autopilot_pitch_mode = last_autopilot_pitch_mode = pitch_mode;
        model.autoflight.ap_engage_edge = 0;
    }
    // Knots corrected for density: 421.0526 is 1 / 0.002375, so at a density of 0.002375 the root
    // is 1 and the result is simply u * 0.5921. Thinner air gives a lower figure for the same u.
    double eas() const { return model.state.u * 0.5921 * std::sqrt(model.aero.rho * 421.05263157894734); }
};

} // namespace

// ---- Status ----------------------------------------------------------------------------------

TEST_F(autoflight, the_autopilot_failure_disengages_both_and_keeps_them_out)
{
    autopilot_state = autothrottle_state = 1;
    EXPECT_EQ(determine_autoflight_status(), 1);
    EXPECT_EQ(model.autoflight.at_engaged, 1);
    // The fault is raised while both are engaged, so the next status call has to do the
    // disengaging. It also raises the speed capture flag and the flash.
    set_skarn_fault_bit(fault_autopilot, 1);
    EXPECT_EQ(determine_autoflight_status(), 0);
    EXPECT_EQ(autopilot_state, 0);
    EXPECT_EQ(autothrottle_state, 0);
    EXPECT_EQ(model.autoflight.at_engaged, 0);
    EXPECT_EQ(model.autoflight.at_capture_speed, 1);
    EXPECT_EQ(atc_mode_flash, 1);
    // The fault is still set here, so switching both on again must not survive the next status
    // call. The closing sum covers three flags at once, being 0 when none of them is up.
    toggle_autopilot(0);
    toggle_autothrottle(0);
    EXPECT_EQ(determine_autoflight_status(), 0);
    EXPECT_EQ(autopilot_state + autothrottle_state + model.autoflight.at_engaged, 0);
}

TEST_F(autoflight, a_touchdown_disengages_the_autopilot_and_with_the_brakes_on_the_autothrottle)
{
    // Deck and ground contact behave alike; the brakes decide whether the autothrottle goes as
    // well as the autopilot.
    struct {
        int32_t deck, brakes, autothrottle_after;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}};
    for (auto c : cases) {
        // Contact is cleared and a status call made while airborne, so that the second call sees
        // contact appear. Without this the contact left by the previous case would already be
        // there when the autopilot is engaged.
        model.ground.on_ground = model.ground.on_deck = 0;
        wheelbrake_state = c.brakes;
        autopilot_state = autothrottle_state = 1;
        determine_autoflight_status();
        (c.deck ? model.ground.on_deck : model.ground.on_ground) = 1;
        EXPECT_EQ(determine_autoflight_status(), 0) << c.deck << c.brakes;
        EXPECT_EQ(autopilot_state, 0);
        EXPECT_EQ(autothrottle_state, c.autothrottle_after) << c.deck << c.brakes;
        EXPECT_EQ(atc_mode_flash, 0) << "no flash on the ground or deck";
    }
}

TEST_F(autoflight, half_or_full_flaps_off_the_approach_drop_the_autothrottle_flashing_only_in_the_air)
{
    // Flaps 1 and 2 drop the autothrottle at a turning point but not at the approach, carrier
    // pre-approach or carrier landing types. The last row repeats the first on the ground, where
    // the drop is silent.
    struct {
        int32_t flaps, waypoint_type, on_ground, dropped, flash;
    } cases[] = {
        {1, waypoint_turning, 0, 1, 1}, {2, waypoint_turning, 0, 1, 1}, {0, waypoint_turning, 0, 0, 0},
        {1, waypoint_approach, 0, 0, 0}, {2, waypoint_carrier_landing, 0, 0, 0},
        {1, waypoint_carrier_pre_approach, 0, 0, 0}, {1, waypoint_turning, 1, 1, 0},
    };
    for (auto c : cases) {
        route(c.waypoint_type);
        // Brakes on with ground contact would drop the autothrottle by themselves, so they are
        // released to leave the flaps as the cause in the on-ground row.
        wheelbrake_state = 0;
        flaps_state = 0;
        atc_mode_flash = 0;
        model.ground.on_ground = c.on_ground;
        autothrottle_state = 1;
        // Engaged with the flaps at 0 first; the flaps move afterwards, so the drop comes from the
        // second call.
        determine_autoflight_status();
        flaps_state = c.flaps;
        determine_autoflight_status();
        EXPECT_EQ(autothrottle_state, 1 - c.dropped) << c.flaps << " " << c.waypoint_type;
        EXPECT_EQ(atc_mode_flash, c.flash) << c.flaps << " " << c.waypoint_type << " " << c.on_ground;
    }
}

TEST_F(autoflight, engaging_the_autothrottle_on_the_deck_or_ground_is_refused_with_a_flash)
{
    struct {
        int32_t on_carrier, ground_check, engaged;
    } cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (auto c : cases) {
        autothrottle_state = atc_mode_flash = 0;
        skarn_on_carrier = c.on_carrier;
        model_ground_check = c.ground_check;
        // The toggle returns the state from before the call. It therefore gives 0 both when it
        // engages and when it refuses, and the state and the flash tell the two apart.
        EXPECT_EQ(toggle_autothrottle(0), 0);
        EXPECT_EQ(autothrottle_state, c.engaged);
        EXPECT_EQ(atc_mode_flash, 1 - c.engaged);
        // Off always works.
        autothrottle_state = 1;
        EXPECT_EQ(toggle_autothrottle(0), 1);
        EXPECT_EQ(autothrottle_state, 0);
    }
    skarn_on_carrier = model_ground_check = 0;
}

TEST_F(autoflight, the_autothrottle_follows_the_autopilot_when_coupled)
{
    auto_engage_autothrottle = 1;
    autopilot_state = 1;
    determine_autoflight_status();
    EXPECT_EQ(autothrottle_state, 1);
    // The first call raises the autothrottle's state from the autopilot's; the engaged flag is
    // read after another call, once that state has been seen.
    determine_autoflight_status();
    EXPECT_EQ(model.autoflight.at_engaged, 1);
    toggle_autopilot(0);
    determine_autoflight_status();
    EXPECT_EQ(autothrottle_state, 0);
    // With the coupling option off, the same autopilot engagement must leave the autothrottle
    // alone.
    auto_engage_autothrottle = 0;
    autopilot_state = 1;
    determine_autoflight_status();
    EXPECT_EQ(autothrottle_state, 0);
}

// ---- Autothrottle ----------------------------------------------------------------------------

TEST_F(autoflight, the_commanded_speed_comes_from_the_stack_the_route_the_approach_or_the_present_speed)
{
    // The value in each row is the speed expected on the display, in knots. The -1 for the capture
    // row means it is worked out from the present airspeed after the call.
    enum source { stack, route_a, carrier_b, approach_c, capture };
    struct {
        source what;
        double published;
    } cases[] = {{stack, 250}, {route_a, 300}, {carrier_b, 250}, {approach_c, 300}, {capture, -1}};
    for (auto c : cases) {
        // The rows set flags, modes and flaps that would otherwise leak into the next row and
        // select the wrong speed source.
        SetUp();
        route(c.what == approach_c ? waypoint_approach : waypoint_turning);
        // Stack speeds are held in plain knots, unlike the waypoint speed that route() multiplies
        // by 432.
        carrier_stack_waypoints[2].speed = 250;
        // Mode 1 in both axes takes neither the route's speed nor the carrier's, so a row gets
        // those by changing the modes to 0 or 5. In the carrier row 250 is expected although the
        // waypoint itself asks for 300.
        autopilot_heading_mode = autopilot_pitch_mode = 1;
        switch (c.what) {
        case stack: model.autoflight.stack_active = 1; model.autoflight.stack_index = 2; break;
        case route_a: autopilot_heading_mode = autopilot_pitch_mode = 0; break;
        case carrier_b:
            autopilot_heading_mode = autopilot_pitch_mode = 5;
            model.autoflight.approach_established = 1;
            break;
        case approach_c:
            flaps_state = 1;
            mpcd_settings.ils_steering = 1;
            model.autoflight.approach_established = 1;
            break;
        case capture: break;
        }
        calculate_autothrottle_settings();
        double published = c.published < 0 ? model.aero.indicated_airspeed * 0.5924170616 : c.published;
        // The display drops the fraction: 249.9 would show as 249.
        EXPECT_EQ(cockpit_display_values.autothrottle_speed, static_cast<int32_t>(published)) << c.what;
        if (c.what == approach_c) {
            // The on-speed approach speed replaces it.
            double rho = model.aero.rho;
            // The speed at which lift equals weight, from v = sqrt(2W / (rho * S * CL)), with an
            // area of 500 and a lift coefficient of 0.519 plus 0.845 times the flap effect. It is
            // then converted as in eas(). The display still shows the waypoint's 300 while the law
            // flies this speed.
            double on_speed = std::sqrt(2 * weight() / (rho * 500 * (0.519 + 0.845 * model_flap_effect))) * 0.5921 *
                              std::sqrt(rho * 421.05263157894734);
            EXPECT_NEAR(model.autoflight.commanded_speed, on_speed, 1e-9);
        } else if (c.what == capture) {
            EXPECT_NEAR(model.autoflight.commanded_speed, model.aero.indicated_airspeed * 0.5924170616, 1e-9);
            EXPECT_EQ(model.autoflight.at_capture_speed, 0);
        }
    }
}

TEST_F(autoflight, above_0_75_the_throttle_only_falls_by_at_least_0_01_a_call)
{
    engine_record& left = model.engine.engines[0];
    left.running = 1;
    left.throttle_position = 0.95;
    // With the capture flag down the law works to the commanded speed set below instead of
    // replacing it with the present one.
    model.autoflight.at_capture_speed = 0;
    model.autoflight.commanded_speed = 600.0;  // far too slow: the law asks for more
    double last = left.throttle_position;
    for (int32_t i = 0; i < 200; i++) {
        calculate_autothrottle_settings();
        double command = model.controls.throttle_command_1;
        // The ceiling is the larger of 0.75 and the last position less 0.01. From 0.95 the command
        // may be at most 0.94; from 0.755 it may be at most 0.75.
        EXPECT_LE(command, 0.75 > last - 0.01 ? 0.75 : last - 0.01) << i;
        // The loop runs no engine model, so the command is fed back as the position. Otherwise
        // each call would start again from 0.95.
        last = left.throttle_position = command;
    }
    // The loop's check sets only an upper bound, which a closed throttle would also meet. This one
    // requires the throttle to settle at 0.75 because the aircraft is still too slow.
    EXPECT_NEAR(last, 0.75, 1e-12);
}

TEST_F(autoflight, the_throttle_gain_follows_the_speed_error_and_the_carrier_factor)
{
    // A positive error means too slow. Small errors use a gentler gain for adding power (0.03)
    // than for taking it off (0.12), and both signs reach 0.2 at 6 knots. On a carrier approach
    // the positive rows are 1.4 times larger, 0.03 becoming 0.042 and 0.2 becoming 0.28, while the
    // -3 row is unchanged.
    struct {
        double error;
        int32_t carrier;
        double gain;
    } cases[] = {{6, 0, 0.2}, {3, 0, 0.03}, {-3, 0, 0.12}, {-6, 0, 0.2}, {3, 1, 0.042}, {-3, 1, 0.12}, {6, 1, 0.28}};
    model.engine.engines[0].running = 1;
    model.engine.engines[0].throttle_position = 0.5;
    for (auto c : cases) {
        route(c.carrier ? waypoint_carrier_approach : waypoint_turning);
        model.autoflight.at_capture_speed = 0;
        // Built from eas() so that the error the law computes is the row's figure, whatever the
        // density.
        model.autoflight.commanded_speed = eas() + c.error;
        calculate_autothrottle_settings();
        EXPECT_NEAR(model.autoflight.throttle_gain, c.gain, 1e-9) << c.error << " " << c.carrier;
        EXPECT_EQ(model.autoflight.throttle_target, c.error > 0 ? 0.75 : 0.0);
        // The command moves from the present position toward the target by the gain. An error of 3
        // gives 0.5 + 0.03 * 0.25 = 0.5075, and -3 gives 0.5 - 0.12 * 0.5 = 0.44.
        EXPECT_NEAR(model.controls.throttle_command_1, 0.5 + c.gain * (model.autoflight.throttle_target - 0.5), 1e-9);
        EXPECT_EQ(model.controls.throttle_command_2, 0.0);
    }
}

TEST_F(autoflight, the_speed_brake_goes_out_above_commanded_plus_10_and_in_below_plus_5)
{
    // The gap between the two thresholds keeps the brake from cycling: at 9 over a retracted brake
    // stays in, and at 6 over an extended one stays out. States 0 and 2 are at rest, and 1 and 3
    // start the movement out and in.
    struct {
        double over;
        int32_t state, after;
    } cases[] = {{11, 0, 1}, {9, 0, 0}, {4, 2, 3}, {6, 2, 2}};
    for (auto c : cases) {
        speedbrake_state = c.state;
        model.autoflight.at_capture_speed = 0;
        model.autoflight.commanded_speed = model.aero.indicated_airspeed * 0.5924170616 - c.over;
        calculate_autothrottle_settings();
        EXPECT_EQ(speedbrake_state, c.after) << c.over;
    }
}

// ---- Roll law --------------------------------------------------------------------------------

TEST_F(autoflight, a_heading_error_of_exactly_pi_is_wrapped)
{
    engage(ap_hdg_hold, ap_pitch_baro);
    model.state.heading = 0.0;
    model.autoflight.commanded_heading = pi;
    calculate_autopilot_heading_commands();
    // The error range includes -pi but not +pi, so a target directly behind gives one definite
    // answer: a turn at the full bank limit in the negative direction.
    EXPECT_EQ(model.autoflight.heading_error, -pi);
    EXPECT_EQ(model.autoflight.commanded_roll, -autopilot_bank_limit());
}

TEST_F(autoflight, the_bank_limit_by_stack_ils_and_altitude_error)
{
    // The stack fixes the limit at 45 degrees and an established ILS at 25. Otherwise it is 52.5 +
    // 0.075 * error, held between 45 and 60: an error of 50 gives 56.25, and -150 stops at 45.
    // When commanded and actual altitude are both under 1000, as in the 900 row, it is 45 despite
    // the error; one of them at 1000 is enough to escape that.
    struct {
        int32_t stack, ils;
        double commanded, altitude, error, limit;
    } cases[] = {
        {1, 0, 10000, 10000, 500, 45}, {0, 1, 10000, 10000, 500, 25}, {0, 0, 10000, 10000, -150, 45},
        {0, 0, 10000, 10000, -100, 45}, {0, 0, 10000, 10000, 0, 52.5}, {0, 0, 10000, 10000, 50, 56.25},
        {0, 0, 10000, 10000, 100, 60}, {0, 0, 10000, 10000, 150, 60}, {0, 0, 1000, 500, 150, 60},
        {0, 0, 500, 1000, 0, 52.5}, {0, 0, 900, 900, 150, 45},
    };
    for (auto c : cases) {
        model.autoflight.stack_active = c.stack;
        mpcd_settings.ils_steering = c.ils;
        model.autoflight.approach_established = c.ils;
        model.autoflight.commanded_altitude = c.commanded;
        model.aero.altitude = c.altitude;
        model.autoflight.altitude_error = c.error;
        EXPECT_NEAR(autopilot_bank_limit(), c.limit * degree, 1e-9) << c.stack << c.ils << " " << c.error;
    }
}

TEST_F(autoflight, with_no_frame_time_the_rates_keep_their_values)
{
    engage(ap_hdg_hold, ap_pitch_baro);
    model.autoflight.commanded_heading = model.state.heading + 0.3;
    // Calls with a real frame time first give the laws earlier errors to compare with. The targets
    // then move, so a rate computed over the later zero frame time would divide a nonzero change
    // by zero.
    frame_time = 0.05;
    calculate_autopilot_pitch_commands();
    calculate_autopilot_heading_commands();
    calculate_autopilot_heading_commands();
    model.autoflight.commanded_heading += 0.2;
    model.autoflight.commanded_altitude += 500;
    // Planted values: finding them unchanged shows that the rates were kept, not recomputed or
    // zeroed.
    model.autoflight.roll_error_rate = 0.125;
    model.autoflight.pitch_error_rate = 0.005;
    frame_time = 0.0;
    calculate_autopilot_pitch_commands();
    calculate_autopilot_heading_commands();
    EXPECT_EQ(model.autoflight.roll_error_rate, 0.125);
    EXPECT_EQ(model.autoflight.pitch_error_rate, 0.005);
    EXPECT_TRUE(std::isfinite(model.controls.roll_command));
    EXPECT_TRUE(std::isfinite(model.controls.pitch_command));
}

// ---- Heading modes ---------------------------------------------------------------------------

TEST_F(autoflight, hhold_and_atth_take_the_present_heading_and_roll_on_entry)
{
    model.state.heading = 1.0;
    model.state.roll = 80 * degree;
    engage(ap_hdg_hold, ap_pitch_baro);
    model.autoflight.commanded_heading = 0.0;
    autopilot_heading_mode = ap_hdg_hold;
    // Differs from the present mode so that the next call counts as an entry. The commanded
    // heading was put at 0 beforehand, so the 1.0 can only come from the aircraft.
    last_autopilot_hdg_mode = ap_hdg_select;
    calculate_autopilot_heading_commands();
    EXPECT_EQ(model.autoflight.commanded_heading, 1.0);
    autopilot_heading_mode = ap_hdg_attitude;
    calculate_autopilot_heading_commands();
    // The roll taken on entry is capped, 80 degrees becoming 70.
    EXPECT_NEAR(model.autoflight.commanded_roll, 70 * degree, 1e-9);
    // Held while the aircraft rolls.
    model.state.roll = 10 * degree;
    calculate_autopilot_heading_commands();
    EXPECT_NEAR(model.autoflight.commanded_roll, 70 * degree, 1e-9);
}

TEST_F(autoflight, in_atth_the_heading_error_plays_no_part_in_roll_or_pitch)
{
    double roll[2], pitch[2];
    for (int32_t i = 0; i < 2; i++) {
        // Both passes need the same start because the results are compared for exact equality.
        SetUp();
        engage(ap_hdg_attitude, ap_pitch_baro);
        model.autoflight.commanded_roll = 0.2;
        model.autoflight.commanded_heading = model.state.heading + (i ? 2.5 : -0.4);
        calculate_autopilot_pitch_commands();
        calculate_autopilot_heading_commands();
        // The second round lets anything the heading law left behind reach the pitch law, which
        // runs before it in each round.
        calculate_autopilot_pitch_commands();
        calculate_autopilot_heading_commands();
        roll[i] = model.controls.roll_command;
        pitch[i] = model.controls.pitch_command;
    }
    EXPECT_EQ(roll[0], roll[1]);
    EXPECT_EQ(pitch[0], pitch[1]);
    // Guards against the comparison passing merely because no roll was commanded at all.
    EXPECT_NE(roll[0], 0.0);
}

TEST_F(autoflight, hsel_becomes_hhold_once_the_capture_timer_passes_5)
{
    active_ap_mode_upper_field = nullptr;
    mpcd_settings.selected_heading = 0;
    model.state.heading = 0.2 * degree;
    engage(ap_hdg_select, ap_pitch_baro);
    frame_time = 0.1;
    int32_t calls = 0;
    // The call limit ends the loop if the mode never changes. The timer must pass 5, not just
    // reach it, and 50 steps of 0.1 make 5, hence the 51 with one call of slack for rounding.
    while (autopilot_heading_mode == ap_hdg_select && calls < 200) {
        calculate_autopilot_heading_commands();
        calls++;
    }
    // A tenth of a second a call: about 51 calls.
    EXPECT_NEAR(calls, 51, 1);
    EXPECT_EQ(autopilot_heading_mode, ap_hdg_hold);
    // The change keeps the selected heading as the target and does not take the aircraft's own 0.2
    // degrees. The mode label is left untouched as well.
    EXPECT_EQ(model.autoflight.commanded_heading, 0.0);
    EXPECT_EQ(active_ap_mode_upper_field, nullptr);
}

TEST_F(autoflight, tacan_intercepts_tracks_and_passes_the_station_back_to_hhold)
{
    active_ap_mode_upper_field = nullptr;
    mpcd_settings.selected_course = 0;
    // The station just left of north: a negative bearing, less than the course 0.
    route(waypoint_turning, -1000, 2 * nm);
    engage(ap_hdg_tacan, ap_pitch_baro);
    last_autopilot_hdg_mode = ap_hdg_hold;
    calculate_autopilot_heading_commands();
    // The bearing is about -0.02 degrees, so the intercept is flown at course - 90. Being this
    // near the course also captures it, which moves the state to 1.
    EXPECT_NEAR(model.autoflight.commanded_heading, -90 * degree, 1e-9);
    EXPECT_EQ(autopilot_tacan_state, 1);
    // Far off the course no capture: the station 30 degrees right gives C + 90.
    autopilot_tacan_state = 0;
    route(waypoint_turning, nm, static_cast<int32_t>(nm * 1.7320508));
    calculate_autopilot_heading_commands();
    EXPECT_NEAR(model.autoflight.commanded_heading, 90 * degree, 1e-9);
    EXPECT_EQ(autopilot_tacan_state, 0);
    // Tracking: the bearing, then inside 0.5 nm the passage, inside 0.1 nm back to HHOLD.
    autopilot_tacan_state = 1;
    calculate_autopilot_heading_commands();
    EXPECT_NEAR(model.autoflight.commanded_heading, 30 * degree, 1e-6);
    route(waypoint_turning, 0, nm * 4 / 10);
    calculate_autopilot_heading_commands();
    EXPECT_EQ(autopilot_tacan_state, 2);
    // The station lies straight ahead at bearing 0, so a command of 0.1 shows that the present
    // heading was taken. Unlike the selected-heading change, this one sets the mode label.
    model.state.heading = 0.1;
    route(waypoint_turning, 0, nm / 20);
    calculate_autopilot_heading_commands();
    EXPECT_EQ(model.autoflight.commanded_heading, 0.1);
    EXPECT_EQ(autopilot_tacan_state, 0);
    EXPECT_EQ(autopilot_heading_mode, ap_hdg_hold);
    ASSERT_NE(active_ap_mode_upper_field, nullptr);
    EXPECT_STREQ(active_ap_mode_upper_field, "HHOLD");
}

TEST_F(autoflight, the_route_mode_couples_the_carrier_approach_and_falls_back_without_it)
{
    // Modes 0 and 5 are the route and carrier modes in both axes. A carrier waypoint moves 0 to 5,
    // another type moves 5 back to 0, and an ordinary approach does not couple.
    struct {
        int32_t type, from, to;
    } cases[] = {
        {waypoint_carrier_pre_approach, 0, 5}, {waypoint_carrier_approach, 0, 5}, {waypoint_carrier_landing, 0, 5},
        {waypoint_turning, 0, 0}, {waypoint_approach, 0, 0}, {waypoint_turning, 5, 0}, {waypoint_carrier_landing, 5, 5},
    };
    for (auto c : cases) {
        route(c.type);
        engage(c.from, ap_pitch_baro);
        calculate_autopilot_heading_commands();
        EXPECT_EQ(autopilot_heading_mode, c.to) << c.type << " " << c.from;
        // The axes are tested one at a time, with the other in a plain hold mode.
        engage(ap_hdg_hold, c.from);
        calculate_autopilot_pitch_commands();
        EXPECT_EQ(autopilot_pitch_mode, c.to) << c.type << " " << c.from;
    }
}

TEST_F(autoflight, without_a_waypoint_the_route_laws_keep_their_last_commands)
{
    user_drone = nullptr;
    engage(ap_hdg_route, ap_pitch_route);
    // engage() clears this edge; raising it again makes the laws go through their engagement path
    // with no waypoint to read.
    model.autoflight.ap_engage_edge = 1;
    model.autoflight.commanded_heading = 0.7;
    model.autoflight.commanded_altitude = 12345;
    calculate_autopilot_pitch_commands();
    calculate_autopilot_heading_commands();
    EXPECT_EQ(model.autoflight.commanded_heading, 0.7);
    EXPECT_EQ(model.autoflight.commanded_altitude, 12345);
    // Has no expectation after it: the call must simply return without a waypoint.
    calculate_autothrottle_settings();
}

// ---- Pitch law -------------------------------------------------------------------------------

TEST_F(autoflight, the_pitch_limits_by_speed_approach_and_establishment)
{
    // The upper limit is knots / 20 + 5 degrees, held between 10 and 45: 300 gives 20, 799 gives
    // 44.95, and 50 is raised to 10. At the approach types listed it is 15 at 300 knots. Being
    // established raises the lower limit from -45 to -5, whatever the waypoint.
    struct {
        double knots;
        int32_t type, established;
        double upper, lower;
    } cases[] = {
        {50, waypoint_turning, 0, 10, -45}, {99, waypoint_turning, 0, 10, -45}, {100, waypoint_turning, 0, 10, -45},
        {300, waypoint_turning, 0, 20, -45}, {799, waypoint_turning, 0, 44.95, -45}, {800, waypoint_turning, 0, 45, -45},
        {900, waypoint_turning, 1, 45, -5}, {300, waypoint_approach, 0, 15, -45}, {300, waypoint_carrier_landing, 1, 15, -5},
    };
    for (auto c : cases) {
        route(c.type);
        model.aero.indicated_airspeed = c.knots / 0.5924170616;
        model.autoflight.approach_established = c.established;
        // 2 radians is about 115 degrees, beyond the limits in the table, so the result is the
        // limit itself. The 0.01 lies inside them and must pass unchanged.
        EXPECT_NEAR(limit_autopilot_pitch(2.0), c.upper * degree, 1e-9) << c.knots;
        EXPECT_NEAR(limit_autopilot_pitch(-2.0), c.lower * degree, 1e-9) << c.knots;
        EXPECT_EQ(limit_autopilot_pitch(0.01), 0.01);
    }
}

TEST_F(autoflight, ralt_clamps_its_set_height_and_the_display_rounds_to_10_or_100_ft)
{
    // The set height is held between 200 and 5000. The display rounds down, in tens below 1000 and
    // in hundreds from there: 755.5 shows 750 and 1234 shows 1200. The altitude flown is the
    // displayed figure, not the set height.
    struct {
        double radar, set_height;
        int32_t display;
    } cases[] = {{100, 200, 200}, {755.5, 755.5, 750}, {1000, 1000, 1000}, {1234, 1234, 1200}, {7000, 5000, 5000}};
    for (auto c : cases) {
        model_radar_altitude = c.radar;
        engage(ap_hdg_hold, ap_pitch_radar);
        last_autopilot_pitch_mode = ap_pitch_baro;
        calculate_autopilot_pitch_commands();
        EXPECT_EQ(model.autoflight.ralt_set_height, c.set_height) << c.radar;
        EXPECT_EQ(cockpit_display_values.autopilot_altitude, c.display) << c.radar;
        EXPECT_EQ(model.autoflight.commanded_altitude, c.display) << c.radar;
    }
    // BALT rounds to 100 ft.
    model.aero.altitude = 10077;
    engage(ap_hdg_hold, ap_pitch_baro);
    last_autopilot_pitch_mode = ap_pitch_none;
    calculate_autopilot_pitch_commands();
    // Rounded down as well: the nearest hundred to 10077 would be 10100.
    EXPECT_EQ(cockpit_display_values.autopilot_altitude, 10000);
}

TEST_F(autoflight, on_a_catapult_the_pitch_error_is_0)
{
    engage(ap_hdg_hold, ap_pitch_baro);
    model.autoflight.commanded_altitude = 15000;
    calculate_autopilot_pitch_commands();
    // Shows there is a real error, from a target above the aircraft, before the attachment is made
    // to suppress it.
    EXPECT_GT(model.autoflight.pitch_error, 0.0);
    model.undercarriage.attached = 1;
    calculate_autopilot_pitch_commands();
    EXPECT_EQ(model.autoflight.pitch_error, 0.0);
}

// ---- Secondary controls ----------------------------------------------------------------------

TEST_F(autoflight, the_gear_comes_up_above_200_kt_off_the_approach_unless_faulty_automatic_or_assisted)
{
    // The first row meets all the conditions for raising the gear, and each later row changes one
    // of them.
    struct {
        double knots;
        int32_t type, fault, auto_flaps, assisted, up;
    } cases[] = {
        {250, waypoint_turning, 0, 0, 0, 1}, {150, waypoint_turning, 0, 0, 0, 0}, {250, waypoint_approach, 0, 0, 0, 0},
        {250, waypoint_carrier_landing, 0, 0, 0, 0}, {250, waypoint_turning, 1, 0, 0, 0},
        {250, waypoint_turning, 0, 1, 0, 0}, {250, waypoint_turning, 0, 0, 1, 0},
    };
    for (auto c : cases) {
        route(c.type);
        uc_state = 3;
        model.aero.indicated_airspeed = c.knots / 0.5924170616;
        set_skarn_fault_bit(fault_gear_damage, c.fault);
        auto_flap_adjust = c.auto_flaps;
        assisted_landings = c.assisted;
        calculate_secondary_control_commands();
        // State 3 is down and locked in place for this check; leaving it at all counts as coming
        // up, since the call only starts the movement.
        EXPECT_EQ(uc_state != 3, c.up == 1) << c.knots << " " << c.type << c.fault << c.auto_flaps << c.assisted;
    }
}

TEST_F(autoflight, the_flaps_move_one_switch_step_a_call_toward_full_half_or_auto)
{
    // Landing types ask for 2 and approach types for 1, but the carrier ones wait until the stack
    // is being left. Off the approach a u of 400 brings the flaps to 0, while 370 leaves them
    // alone. Assisted landings stop the lowering but not that retraction.
    struct {
        int32_t type, leave, assisted;
        double u;
        int32_t target;     // -1 left alone
    } cases[] = {
        {waypoint_landing, 0, 0, 200, 2}, {waypoint_carrier_landing, 1, 0, 200, 2}, {waypoint_carrier_landing, 0, 0, 200, -1},
        {waypoint_approach, 0, 0, 200, 1}, {waypoint_carrier_approach, 1, 0, 200, 1}, {waypoint_turning, 0, 0, 400, 0},
        {waypoint_turning, 0, 0, 370, -1}, {waypoint_landing, 0, 1, 200, -1}, {waypoint_turning, 0, 1, 400, 0},
    };
    for (auto c : cases) {
        for (int32_t from = 0; from < 3; from++) {
            route(c.type);
            model.autoflight.leave_stack = c.leave;
            assisted_landings = c.assisted;
            model.state.u = c.u;
            flaps_state = from;
            calculate_secondary_control_commands();
            // The result must be the target after a single call from all three starting positions,
            // or the starting position itself when the row expects no action.
            EXPECT_EQ(flaps_state, c.target < 0 ? from : c.target) << c.type << " from " << from;
        }
    }
}

TEST_F(autoflight, the_hook_goes_down_on_a_carrier_approach_leaving_the_stack_unless_assisted)
{
    // The first row has the hook going down; the others remove the leaving flag, add assistance,
    // or use a land approach.
    struct {
        int32_t type, leave, assisted, down;
    } cases[] = {{waypoint_carrier_approach, 1, 0, 1}, {waypoint_carrier_approach, 0, 0, 0},
                 {waypoint_carrier_approach, 1, 1, 0}, {waypoint_approach, 1, 0, 0}};
    for (auto c : cases) {
        route(c.type);
        arrestor_hook_state = 0;
        model.autoflight.leave_stack = c.leave;
        assisted_landings = c.assisted;
        calculate_secondary_control_commands();
        EXPECT_EQ(arrestor_hook_state != 0, c.down == 1) << c.leave << c.assisted;
    }
}

TEST_F(autoflight, assisted_landings_leave_the_approach_gear_and_the_ils_flag_alone)
{
    route(waypoint_approach);
    model.aero.indicated_airspeed = 200 / 0.5924170616;
    struct {
        int32_t assisted, lowered;
    } cases[] = {{1, 0}, {0, 1}};
    for (auto c : cases) {
        uc_state = 0;
        assisted_landings = c.assisted;
        engage(ap_hdg_hold, ap_pitch_route);
        // Set after engage() so that the status call inside it cannot disturb the established
        // approach that the gear lowering depends on.
        model.autoflight.approach_established = 1;
        calculate_autopilot_pitch_commands();
        EXPECT_EQ(uc_state != 0, c.lowered == 1) << c.assisted;
        // Once down, the ILS steering flag is set.
        uc_state = 3;
        mpcd_settings.ils_steering = 0;
        calculate_autopilot_pitch_commands();
        EXPECT_EQ(mpcd_settings.ils_steering, c.lowered) << c.assisted;
    }
}
