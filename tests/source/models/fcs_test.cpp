// tests/source/models/fcs_test.cpp
#include "source/models/fcs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/random.h"
#include "source/avionics/faults.h"
#include "source/drone/user_controls.h"
#include "source/drone/steam.h"
#include "source/gameloop.h"
#include "source/models/aero.h"
#include "source/models/fuel.h"
#include "source/models/fullmodel.h"
#include "tests/source/models/full_fixture.h"

using namespace skarn;
using test_support::knot;

// The commands worked out by hand on a prepared record: 10,000 ft, u along the body.
struct control_system : test_support::full_model_fixture {
    // The controls are cleared after the one flown step, so that no command left by the air start
    // enters a test's hand-worked figures.
    void SetUp() override
    {
        full_model_fixture::SetUp();
        air_start(10000, 500);
        frame_time = 0.01;
        fly(1);
        model.controls = {};
    }
    // Puts the whole speed along the body, with no angle of attack or sideslip, so both dynamic
    // pressures are 0.5 rho u². The trigonometry is rebuilt from the attitude as it stands, so a
    // test that changes the pitch must do so before calling this. The indicated airspeed is left
    // alone.
    void at(double u, double rho = 0.0017556)
    {
        aero_block& a = model.aero;
        model.state.u = u;
        a.true_airspeed = u;
        a.rho = rho;
        a.q_bar = a.q_bar_u = 0.5 * rho * u * u;
        a.alpha = a.beta = 0.0;
        compute_trig_variables(&model.trig, &a, model.state.roll, model.state.pitch, model.state.heading);
    }
    void rates() { compute_aero_control_rates(&model.aero, &model.controls, &model.trig, 500.0); }
};

TEST_F(control_system, the_pitch_rate_limit_follows_the_g_limit_and_fades_above_7_3_g)
{
    // Lift ratio at its floor: W / (q S) below 0.188, the tanks near dry (500 lb left).
    for (fuel_tank_record& t : model.fuel.tanks)
        t.tank_contents = 0.0;
    model.fuel.tanks[0].tank_contents = 500.0;
    update_model_weight(&model.mass);
    ASSERT_NEAR(model.mass.fuel_weight, 500.0, 1e-9);
    // The denser air raises q to 0.5 x 0.003 x 500² = 375, which puts W / (q S) under 0.188 for
    // any weight below 35,250 lb. The default density would need less than about 20,600 lb.
    at(500.0, 0.003);
    ASSERT_LT(weight() / (model.aero.q_bar_u * 500.0), 0.188);
    aircraft_g_limit = 9.0;
    // The factor is a global carried from one sub-step to the next, so it has to start at 1 for
    // the first command to be the unscaled limit.
    g_factor = 1.0;
    model.aero.load_factor = 1.0;
    model.aoa_command_limit = 0.892;
    // Equal to the command limit above, so the stick asks for the whole of the permitted rate.
    model.controls.pitch_command = 0.892;    // full aft stick
    rates();
    // The lift ratio is held at 2.2 / 0.188 = 11.70, and the product comes to about 35 degrees a
    // second, or 0.610 rad/s.
    double limit = 0.8 * (2.2 / 0.188) * 0.75 * 1845.0 / 500.0 * 1.35 * 0.01745329251994444;
    EXPECT_NEAR(model.aero.pitch_rate_command, limit, 1e-9);
    EXPECT_NEAR(limit, 0.61, 0.005);
    // Above 7.3 g the factor moves 1.5 % a sub-step towards 0.8, below it back towards 1.
    model.aero.load_factor = 7.5;
    double expected = 1.0;
    for (int i = 0; i < 50; i++) {
        model.controls.pitch_command = 0.892;
        rates();
        // The first sub-step gives 0.997. After fifty, 0.8 + 0.2 x 0.985^50 is about 0.894, still
        // well short of the floor.
        expected += (0.8 - expected) * 0.015;
        EXPECT_NEAR(g_factor, expected, 1e-12);
    }
    EXPECT_NEAR(model.aero.pitch_rate_command, expected * limit, 1e-9);
    model.aero.load_factor = 7.2;
    model.controls.pitch_command = 0.892;
    // Recovery starts from the value reached, not from 0.8: about 0.894 goes to 0.8955 in this one
    // sub-step.
    rates();
    EXPECT_NEAR(g_factor, expected + (1.0 - expected) * 0.015, 1e-12);
}

TEST_F(control_system, the_pedals_authority_falls_with_the_fourth_power_of_the_speed)
{
    model.ground.free = 1;
    struct {
        // A tenth of the speed to the fourth power: 40^4 = 2,560,000 gives 0.98 and 10^4 gives
        // 250, so four times the speed leaves 1/256 of the authority.
        double v, d;
    } cases[] = {{400.0, 0.98}, {100.0, 250.0}};
    for (auto c : cases) {
        at(c.v);
        model.controls.rudder_demand = 0.001;
        rates();
        double d = 2500000.0 / std::pow(0.1 * c.v, 4);
        EXPECT_NEAR(d, c.d, 0.01 * c.d);
        double expected = model.aero.q_bar_u * 4.0 * std::sin(0.001 * d / 3.0) * 0.002;
        // The tolerance is a fraction of the expected value, because the two speeds give commands
        // of very different size.
        EXPECT_NEAR(model.aero.yaw_rate_command, expected, 1e-4 * std::fabs(expected)) << c.v;
    }
}

TEST_F(control_system, on_the_ground_the_nose_comes_back_to_14_degrees)
{
    model.ground.on_ground = 1;
    model.state.pitch = 15.0 * 0.01745329251994444;
    model.state.q = 0.2;
    // Called after the pitch is set, so that the trigonometry belongs to 15 degrees.
    at(150.0);
    model.controls.pitch_command = 0.5;
    model.aoa_command_limit = 0.892;
    rates();
    EXPECT_NEAR(model.state.pitch, 14.0 * 0.01745329251994444, 1e-12);
    // The nose-up rate of 0.2 has become a nose-down one, and the command below is negative too,
    // although the stick is held half aft.
    EXPECT_EQ(model.state.q, -0.2);
    EXPECT_EQ(model.state.q_dot, -0.4);
    EXPECT_LT(model.aero.pitch_rate_command, 0.0);
}

TEST_F(control_system, nose_wheel_steering_by_speed_engines_and_catapult)
{
    // The steering limit is 193 - 5.9 x knots held between 16 and 75: 10 kt works out at 134 and
    // is cut to 75, 40 kt is negative and is raised to 16. The last three rows each refuse
    // engagement: too much airspeed at a modest surface speed, one engine stopped, and attached on
    // the carrier.
    struct {
        double ias, surface;
        int32_t left, right, attached, carrier;
        int32_t engage, limit, hud;
    } cases[] = {
        {10, 10, 1, 1, 0, 0, 1, 75, 2},
        {25, 25, 1, 1, 0, 0, 1, 45, 1},     // 193 - 5.9 x 25 = 45.5
        {40, 40, 1, 1, 0, 0, 1, 16, 1},
        {61, 40, 1, 1, 0, 0, 0, 0, 0},
        {10, 10, 1, 0, 0, 0, 0, 0, 0},
        {10, 10, 1, 1, 1, 1, 0, 0, 0},
    };
    for (auto c : cases) {
        model.ground.on_ground = 1;
        model_ground_check = 1;
        model.undercarriage.gear_down = 1;
        model.ground.surface_type = c.carrier ? 3 : 6;
        skarn_on_carrier = c.carrier;
        model.undercarriage.attached = c.attached;
        model.engine.engines[0].running = c.left;
        model.engine.engines[1].running = c.right;
        // Disengagement carries over between sub-steps, so the row before must not leave it set.
        model_nws_disengage = 0;
        at(c.surface * knot);
        // The extra 0.01 keeps rounding in the knot conversion from leaving a speed a hair under
        // its whole number.
        model.aero.indicated_airspeed = c.ias * knot + 0.01;
        model.ground.surface_speed = c.surface * knot + 0.01;
        // Engaging reads the disengagement of the sub-step before.
        rates();
        rates();
        EXPECT_EQ(model_nws_engage, c.engage) << c.ias;
        EXPECT_EQ(model_nws_limit, c.limit) << c.ias;
        EXPECT_EQ(model_nws_hud_mode, c.hud) << c.ias;
    }
}

TEST_F(control_system, a_launch_with_the_stick_moved_over_half_a_second_departs)
{
    uint32_t departure = 0x80;
    // At 0.001 s a step these are 0.49 s and 0.51 s of moved stick, either side of the half-second
    // limit.
    for (int32_t steps : {490, 510}) {
        model.ground.departure = 0;
        skarn_condition = 0;
        model.undercarriage.launch = 1;
        model.controls.pitch_stick = 0.0;
        // One launch step with the stick centred comes first, so the deflection that follows is a
        // movement made during the launch.
        update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
        for (int i = 0; i < steps; i++) {
            model.controls.pitch_stick = 0.5;
            update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
        }
        EXPECT_EQ(model.ground.departure, steps > 500) << steps;
        EXPECT_EQ((skarn_condition & departure) != 0, steps > 500) << steps;
    }
    // After five seconds a disturbance decays by 0.9999 a sub-step, and is 0 below 0.001.
    departure_disturbance[0] = -0.3f;
    departure_disturbance[1] = departure_disturbance[2] = 0.0f;
    departure_time = 5.0f;
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    EXPECT_FLOAT_EQ(departure_disturbance[0], -0.3f * 0.9999f);
    // Starts at 1 to count the step checked just above; the cap in the loop ends the test if the
    // disturbance never reaches 0.
    int steps = 1;
    while (departure_disturbance[0] != 0.0f && steps < 100000) {
        update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
        steps++;
    }
    // ln(1/300) / ln(0.9999) is about 57,035 steps, or 57 s. The margin of 30 allows for
    // single-precision rounding built up over that many products.
    EXPECT_NEAR(steps, std::log(0.001 / 0.3) / std::log(0.9999), 30);
    EXPECT_EQ(skarn_condition & departure, 0u);
    // Back on the ground after the launch the departure ends.
    model.undercarriage.launch = 0;
    model.ground.on_ground = 1;
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    EXPECT_EQ(model.ground.departure, 0);
}

TEST_F(control_system, the_launch_steams_once)
{
    the_user_is_launching = draw_the_steam_on_four = 0;
    model.undercarriage.launch = 1;
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    EXPECT_EQ(the_user_is_launching, 1);
    EXPECT_EQ(draw_the_steam_on_four, 1);
    // Cleared by hand while the launch goes on, so a second start of the steam would show as a 1.
    the_user_is_launching = draw_the_steam_on_four = 0;
    for (int i = 0; i < 4; i++)
        update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    EXPECT_EQ(the_user_is_launching, 0) << "only the first step of the launch starts the steam";
}

TEST_F(control_system, the_damage_factors_are_drawn_once_when_the_damage_appears)
{
    skarn::srand(7);
    // The first number after seed 7. An update that draws nothing leaves this as the next number,
    // while one that draws moves the sequence on, so the generator itself reveals whether the
    // factors were drawn.
    int32_t fresh = skarn::rand();
    set_skarn_fault_bit(fault_flight_control_damage, 1);
    skarn::srand(7);
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    int32_t after_draw = skarn::rand();
    EXPECT_NE(after_draw, fresh);
    // Still damaged: nothing is drawn.
    skarn::srand(7);
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    EXPECT_EQ(skarn::rand(), fresh);
    // Cleared and set again, they are drawn again.
    set_skarn_fault_bit(fault_flight_control_damage, 0);
    // This step lets the control system see the damage gone; without it the bit would be set again
    // before any update had noticed the change.
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    set_skarn_fault_bit(fault_flight_control_damage, 1);
    skarn::srand(7);
    update_control_systems(&model.controls, &model.aero, &model.state, 0.001);
    EXPECT_EQ(skarn::rand(), after_draw);
    // The fault bit is cleared so that the damage does not carry over into later tests.
    set_skarn_fault_bit(fault_flight_control_damage, 0);
}

TEST_F(control_system, the_takeoff_surfaces_arm_on_the_runway_and_disarm_climbing)
{
    model_ground_check = 1;
    model.ground.on_ground = 1;
    model.ground.surface_type = 6;
    model.engine.engines[0].running = model.engine.engines[1].running = 1;
    model.aero.indicated_airspeed = 40 * knot;
    model_rate_of_climb = 0;
    model_barometric_altitude = 0;
    // The state runs 0 stowed, 1 deploying, 2 deployed, 3 retracting and back to 0. The
    // calculation makes the moves from 0 to 1 and 2 to 3, and the per-frame update completes the
    // other two.
    takeoff_control_surface_state = 0;
    model_average_throttle = 0.5;
    calculate_takeoff_control_surface_angles();
    EXPECT_EQ(takeoff_control_surface_state, 0);
    model_average_throttle = 0.6;
    calculate_takeoff_control_surface_angles();
    EXPECT_EQ(takeoff_control_surface_state, 1);
    // The surfaces deploy over the drawn frames, 90 degrees in 2 s.
    frame_time = 0.05;
    // The frame time as a fraction of a second scaled to the full 32-bit range, kept in step with
    // the value above.
    delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
    accelerated_time = 1;
    // Two seconds at 0.05 s are 40 frames; the extra one covers rounding in the scaled time.
    for (int32_t frame = 0; frame < 41; frame++)
        update_takeoff_control_surfaces();
    EXPECT_EQ(takeoff_control_surface_state, 2);
    calculate_takeoff_control_surface_angles();
    EXPECT_EQ(takeoff_control_surface_state, 2);
    model_rate_of_climb = 500;
    // Both a climb and some height are given here; until then the repeated calculation left the
    // surfaces deployed.
    model_barometric_altitude = 20 * 256;
    calculate_takeoff_control_surface_angles();
    EXPECT_EQ(takeoff_control_surface_state, 3);
    for (int32_t frame = 0; frame < 41; frame++)
        update_takeoff_control_surfaces();
    EXPECT_EQ(takeoff_control_surface_state, 0);
}
