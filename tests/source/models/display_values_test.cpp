// tests/source/models/display_values_test.cpp
#include "source/models/display_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/avionics/faults.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/drone/user_controls.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;

namespace {

// Both are integers, so products such as 5 * nm are integer arithmetic; only at() takes fractional
// miles.
constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;

// Each test sets inputs on the global model, calls update_mfd_values() and checks the result
// through reading(). The starting state is two running engines at 0.8 spool with fuel on board, so
// a test changes just the input it is about.
struct display_values : test_support::approach_setup {
    void SetUp() override
    {
        // The base set-up must come first: the next line clears the whole model, and the values
        // below are written on top of that.
        approach_setup::SetUp();
        model = {};
        model.mass.fuel_weight = 5000.0;
        for (engine_record& e : model.engine.engines) {
            e.running = 1;
            e.spool = e.spool_lag = 0.8;
            e.temperature = 800.0;
        }
    }
    // The readings lie in one flat array, a block of mfd_readings per engine, so engine 1's block
    // starts at index mfd_readings. There is no bounds check; engine must be 0 or 1.
    double reading(int32_t engine, int32_t what) const { return mfd_display_values[engine * mfd_readings + what]; }
};

// The sequence under test keeps its progress in globals, mainly assisted_landing_stage, and moves
// on by successive monitor_assisted_landing() calls. SetUp therefore clears every control the
// sequence may have configured, and the order and distances of the at() calls are part of each
// test.
struct assisted_landing : test_support::approach_setup {
    static constexpr int32_t lx = 0x4000000, ly = 0x4000000;
    void SetUp() override
    {
        approach_setup::SetUp();
        model = {};
        initialise_assisted_landing();
        uc_state = flaps_state = arrestor_hook_state = wheelbrake_state = 0;
        autothrottle_state = 0;
        mpcd_settings = {};
        skarn_faults = {};
        reset_assisted_landings = 0;
        model_use_carrier_stack_waypoints = model_ground_check = skarn_on_carrier = 0;
        // This starts above the 1900 and 900 that the tests later set to bring on stages 3 and 4.
        model_radar_altitude = 2400.0;
        // The two airspeeds are separate inputs: the gear test raises this one, while the deck
        // test lowers the indicated one.
        model_airspeed = 250;
        model_indicated_airspeed = 250.0;
    }
    void carrier_approach()
    {
        route({{waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot}, {waypoint_carrier_landing, lx, ly, 65 * foot}});
    }
    // One call at a distance south of the landing point, nm.
    void at(double miles)
    {
        // South is the direction of smaller y. The cast drops any fraction of a world unit.
        fly_to(lx, ly - static_cast<int32_t>(miles * nm), 1000 * foot);
        monitor_assisted_landing();
    }
};

} // namespace

TEST_F(display_values, the_inlet_base_falls_with_height_to_the_tropopause)
{
    // The base falls 1.9812 degrees per 1000 ft from 288 K: 19.812 at 10000 ft and 71.49992304 at
    // 36089.2 ft, which leaves 216.50007696. The 50000 ft row repeats that value because the fall
    // stops there.
    struct {
        double altitude, base;
    } cases[] = {{0.0, 288.0}, {10000.0, 288.0 - 19.812}, {36089.2, 216.50007696}, {50000.0, 216.50007696}};
    for (auto& c : cases) {
        model.aero.altitude = c.altitude;
        // With no forward speed the speed term is zero, so the reading is the base alone, turned
        // into Celsius by taking off 273.
        model.state.u = 0.0;
        update_mfd_values();
        EXPECT_NEAR(reading(0, mfd_inlet_temperature), c.base - 273.0, 1e-9) << c.altitude;
        EXPECT_EQ(reading(1, mfd_inlet_temperature), reading(0, mfd_inlet_temperature));
    }
    model.aero.altitude = 0.0;
    model.state.u = 500.0;
    update_mfd_values();
    // The speed term grows with the square of u: 250000 * 8.320832002e-05 is about 20.8, so the
    // inlet reads about 35.8 C.
    EXPECT_NEAR(reading(0, mfd_inlet_temperature), 15.0 + 500.0 * 500.0 * 8.320832002e-05, 1e-9);
    // The factor, about 1.93, multiplies the Celsius reading and not the absolute temperature,
    // giving about 69.1 here.
    EXPECT_NEAR(reading(0, mfd_fuel_temperature), reading(0, mfd_inlet_temperature) * std::pow(10.0, 0.285712), 1e-9);
}

TEST_F(display_values, readings_are_clamped_and_a_stopped_engine_has_no_oil_pressure)
{
    engine_record& left = model.engine.engines[0];
    engine_record& right = model.engine.engines[1];
    left.spool = 1.05;              // 106 %
    left.spool_lag = -0.1;
    left.reheat = 2.0;
    left.temperature = 100.0;       // below the air: the EGT reads the air
    right.temperature = 2500.0;     // above 2000 C
    // The right spool stays at 0.8, so the zero oil pressure expected below comes from the running
    // flag and not from a stopped spool.
    right.running = 0;
    model.aero.altitude = 0.0;
    update_mfd_values();
    EXPECT_EQ(reading(0, mfd_n1), 100.0);
    EXPECT_EQ(reading(0, mfd_n2), 0.0);
    EXPECT_EQ(reading(0, mfd_nozzle), 100.0);
    EXPECT_NEAR(reading(0, mfd_egt), 15.0, 1e-9);
    EXPECT_EQ(reading(1, mfd_egt), 2000.0);
    EXPECT_EQ(reading(1, mfd_oil_pressure), 0.0);
    // The first two rows differ in spool alone; the third changes spool and temperature together.
    struct {
        double spool, temperature, oil;
    } oil[] = {{0.8, 800.0, 153.6}, {0.5, 800.0, 55.0}, {1.0, 100.0, 210.0}};
    for (auto& c : oil) {
        left.spool = c.spool;
        left.temperature = c.temperature;
        update_mfd_values();
        EXPECT_NEAR(reading(0, mfd_oil_pressure), c.oil, 1e-9) << c.spool << " " << c.temperature;
    }
}

TEST_F(display_values, thrust_follows_the_throttle_and_there_is_none_without_fuel)
{
    model.aero.altitude = 0.0;
    model.engine.engines[0].throttle_position = 0.5;
    model.engine.engines[1].throttle_position = 0.5;
    update_mfd_values();
    // The two engines have slightly different full-scale factors, so the same half throttle reads
    // about 65.79 on the left and 66.17 on the right.
    EXPECT_NEAR(reading(0, mfd_thrust), 0.5 * 131.5789, 1e-9);
    EXPECT_NEAR(reading(1, mfd_thrust), 0.5 * 132.3451, 1e-9);
    model.engine.engines[0].throttle_position = 1.0;
    model.engine.engines[0].thrust_factor = 0.5;
    model.aero.altitude = 10000.0;
    update_mfd_values();
    double k = 1.0 - std::pow(10000.0 * 2.5e-05, 0.25);
    // Above 0.76 throttle the reading is 100 plus a part that shrinks with height; 0.76 * 131.5789
    // is also 100, so the two ranges meet. Here k is about 0.293, the sum about 114.06, and the
    // thrust factor halves it to about 57.03.
    EXPECT_NEAR(reading(0, mfd_thrust), ((1.0 - 0.76) * 200.0 * k + 100.0) * 0.5, 1e-9);
    model.mass.fuel_weight = 0.0;
    update_mfd_values();
    EXPECT_EQ(reading(0, mfd_thrust), 0.0);
    EXPECT_EQ(reading(1, mfd_thrust), 0.0);
}

TEST_F(display_values, vibration_stays_in_its_band)
{
    // The reading varies from call to call, so one sample would prove little. The band runs from
    // 0.4085 to 0.4275, with 1e-12 allowed for rounding.
    for (int32_t i = 0; i < 50; i++) {
        update_mfd_values();
        double v = reading(0, mfd_vibration);
        EXPECT_GE(v, (1.1 - 0.025) * 0.38 - 1e-12);
        EXPECT_LE(v, (1.1 + 0.025) * 0.38 + 1e-12);
    }
}

// ---- Assisted landing ------------------------------------------------------------------------------

TEST_F(assisted_landing, both_or_neither_landing_waypoint_does_nothing_and_a_reset_stays_pending)
{
    // The first route has both kinds of landing waypoint and the second has none; in either case
    // the monitor must leave everything alone.
    const std::initializer_list<test_support::approach_route_point> routes[] = {
        {{waypoint_approach, lx, ly - 5 * nm, 0}, {waypoint_carrier_landing, lx, ly, 0}, {waypoint_landing, lx, ly, 0}},
        {{waypoint_turning, lx, ly - 5 * nm, 0}},
    };
    for (auto& r : routes) {
        route(r);
        // A reset that was carried out would clear this flag and turn uc_state from 3 into 4, as
        // the reset test below shows, so both values reveal whether the monitor acted.
        reset_assisted_landings = 1;
        uc_state = 3;
        at(6.0);
        at(5.0);
        EXPECT_EQ(reset_assisted_landings, 1);
        EXPECT_EQ(uc_state, 3);
        EXPECT_EQ(assisted_landing_stage, 0);
    }
}

// A stage change and the action belonging to the new stage come in separate calls: stage 1 at 11
// nm, its gear command at 10 nm. The distances must keep shrinking, since flying away ends the
// sequence.
TEST_F(assisted_landing, the_stages_configure_the_aircraft_down_the_approach)
{
    carrier_approach();
    at(11.0);
    EXPECT_EQ(assisted_landing_stage, 1) << "entering the zone";
    at(10.0);
    EXPECT_EQ(uc_state, 1) << "the gear goes down";
    // Nothing in this test moves the gear, so the finished state is written by hand; stage 2
    // follows on the next call.
    uc_state = 3;
    at(9.0);
    EXPECT_EQ(assisted_landing_stage, 2);
    at(8.0);
    EXPECT_EQ(mpcd_settings.ils_steering, 1);
    model_radar_altitude = 1900.0;
    at(7.0);
    EXPECT_EQ(assisted_landing_stage, 3);
    at(6.0);
    EXPECT_EQ(flaps_state, 1);
    EXPECT_EQ(autothrottle_state, 1);
    EXPECT_EQ(arrestor_hook_state, 1) << "the hook goes down for a carrier";
    model_radar_altitude = 900.0;
    at(5.0);
    EXPECT_EQ(assisted_landing_stage, 4);
    at(4.0);
    EXPECT_EQ(flaps_state, 2);
    // The last call is still closer than the one before, so the return to stage 0 comes from being
    // slow on deck and not from flying away.
    model.ground.on_deck = 1;
    model_indicated_airspeed = 100.0;
    at(3.9);
    EXPECT_EQ(wheelbrake_state, 1);
    EXPECT_EQ(assisted_landing_stage, 0);
}

TEST_F(assisted_landing, above_325_kt_the_gear_waits_and_flying_away_ends_it)
{
    carrier_approach();
    at(11.0);
    model_airspeed = 330;
    at(10.0);
    at(9.0);
    EXPECT_EQ(uc_state, 0);
    EXPECT_EQ(assisted_landing_stage, 1);
    // Going from 9.0 back out to 9.5 nm is what ends the sequence.
    at(9.5);
    EXPECT_EQ(assisted_landing_stage, 0);
    EXPECT_EQ(assisted_landing_process_complete, 1);
    // The speed no longer holds the gear back and the distance shrinks again, so only the
    // completed state keeps the stage at 0.
    model_airspeed = 250;
    at(9.0);
    EXPECT_EQ(assisted_landing_stage, 0) << "not again until the zone is entered anew";
}

TEST_F(assisted_landing, with_the_autopilot_failed_stage_3_still_reaches_the_final)
{
    carrier_approach();
    // Gear and ILS steering are already set, so the early stages have nothing to wait for and four
    // calls are enough to reach stage 3.
    uc_state = 3;
    mpcd_settings.ils_steering = 1;
    set_skarn_fault_bit(fault_autopilot, 1);
    model_radar_altitude = 1900.0;
    at(11.0);
    at(10.0);
    at(9.0);
    at(8.0);
    EXPECT_EQ(assisted_landing_stage, 3);
    EXPECT_EQ(autothrottle_state, 0);
    model_radar_altitude = 900.0;
    // The autothrottle stays off through stage 3, yet the lower radar altitude still brings stage
    // 4.
    at(7.0);
    EXPECT_EQ(autothrottle_state, 0);
    EXPECT_EQ(assisted_landing_stage, 4);
}

TEST_F(assisted_landing, the_reset_undoes_what_was_configured)
{
    carrier_approach();
    uc_state = 3;
    flaps_state = 2;
    arrestor_hook_state = 2;
    wheelbrake_state = 1;
    mpcd_settings.ils_steering = 1;
    // The configured state is written directly instead of being flown, so the test does not depend
    // on the stage logic.
    assisted_landing_stage = 4;
    reset_assisted_landings = 1;
    at(20.0);
    // Gear and hook move to another non-zero state, 3 to 4 and 2 to 3, while flaps and wheelbrakes
    // go straight to 0.
    EXPECT_EQ(uc_state, 4);
    EXPECT_EQ(flaps_state, 0);
    EXPECT_EQ(arrestor_hook_state, 3);
    EXPECT_EQ(wheelbrake_state, 0);
    EXPECT_EQ(mpcd_settings.ils_steering, 0);
    EXPECT_EQ(reset_assisted_landings, 0);
    EXPECT_EQ(assisted_landing_stage, 0);
}
