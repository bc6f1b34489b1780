// tests/source/models/fullmodel_test.cpp
#include "source/models/fullmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "source/avionics/faults.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/user_drone.h"
#include "source/models/ground_contact.h"
#include "source/models/forces.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/avionics/ufc/ufc.h"
#include "tests/source/models/full_fixture.h"

using namespace skarn;
using test_support::foot;
using test_support::knot;

// Flies the complete flight model frame by frame and compares the state it leaves with figures
// worked out by hand. A flight begins with air_start or runway_roll; the test then sets
// frame_time, overwrites parts of the global model.state where it needs a certain motion, and
// calls fly to advance. The start has to come before those writes because it sets the aircraft's
// position and motion anew. Earth z points down, so a height in feet is a negative z.
struct full_model : test_support::full_model_fixture {};

TEST_F(full_model, a_free_fall_from_rest_drops_at_g)
{
    air_start(10000, 0);
    double z0 = model.state.position.z;
    frame_time = 0.05;
    // Forty frames of 0.05 s make 2 s: the speed is 32.2 * 2 = 64.4 ft/s and the drop 0.5 * 32.2 *
    // 2 * 2 = 64.4 ft, each held to one percent.
    fly(40);
    EXPECT_NEAR(model.state.earth_velocity.z, 64.4, 0.644);
    EXPECT_NEAR(model.state.position.z - z0, 64.4, 0.644);
}

// In straight flight with the stick centred the change of kinetic and potential energy is the
// work of the thrust less that of the drag, and the lift's forward part, which the body's x
// force leaves out.
TEST_F(full_model, in_straight_flight_the_energy_follows_the_work_of_the_forces)
{
    air_start(10000, 250);
    frame_time = 0.01;
    // The mass is weight / 32.2. The height term is subtracted because z shrinks in a climb, which
    // has to raise the energy.
    auto energy = [&] {
        double v = model.aero.true_airspeed;
        return 0.5 * weight() / 32.2 * v * v - weight() * model.state.position.z;
    };
    // Thrust works along u and drag along the flight path. The lift term is the work of its body z
    // part, lift * cos(alpha), against w = V * sin(alpha); the forward part that would cancel it
    // is missing from the x force.
    auto power = [&](bool with_lift) {
        const aero_block& a = model.aero;
        double p = 10000.0 * model.state.u - a.drag * a.true_airspeed;
        if (with_lift)
            p -= a.lift * a.true_airspeed * std::sin(a.alpha) * std::cos(a.alpha);
        return p;
    };
    // This must follow air_start, which sets the thrust to zero. The single frame after it fills
    // model.aero before the first energy and power are read.
    thrust(10000);
    fly(1);
    double e0 = energy(), work = 0.0, work_without_lift = 0.0, thrust_work = 0.0;
    double p0 = power(true), p0_without = power(false);
    // A thousand frames of 0.01 s cover 10 s. Work is summed by the trapezoid rule, averaging the
    // power before and after each frame.
    for (int i = 0; i < 1000; i++) {
        double u0 = model.state.u;
        fly(1);
        double p1 = power(true), p1_without = power(false);
        work += (p0 + p1) * 0.5 * frame_time;
        work_without_lift += (p0_without + p1_without) * 0.5 * frame_time;
        thrust_work += 10000.0 * (u0 + model.state.u) * 0.5 * frame_time;
        p0 = p1;
        p0_without = p1_without;
        ASSERT_LT(model.aero.true_airspeed, 420.0);
        // The power sum has no term for rotation, so the balance only holds while the aircraft
        // does not pitch.
        ASSERT_EQ(model.state.q, 0.0);
        ASSERT_EQ(model_elevator_rate, 0.0);
    }
    double change = energy() - e0;
    EXPECT_NEAR(change, work, 0.01 * thrust_work);
    // Leaving the lift term out must miss by more than the tolerance above, or the first check
    // would prove nothing about it.
    EXPECT_GT(std::fabs(change - work_without_lift), 0.01 * thrust_work);
}

TEST_F(full_model, the_sub_step_is_a_tenth_of_the_frame_and_never_below_a_ten_thousandth)
{
    // A 0.0011 s frame gives 0.00011 s steps. A 0.0005 s frame would give 0.00005 s and is raised
    // to 0.0001 s, still with ten steps, so the speed gained is that of 0.001 s.
    struct {
        double frame, step;
    } cases[] = {{0.001, 0.0001}, {0.0011, 0.00011}, {0.0005, 0.0001}};
    for (auto c : cases) {
        air_start(10000, 0);
        frame_time = c.frame;
        fly(1);
        // Each flight starts without kept derivatives: the first sub-step is half a step.
        EXPECT_NEAR(model.state.w, 32.2 * 9.5 * c.step, 1e-4 * 32.2 * c.step) << c.frame;
    }
}

TEST_F(full_model, a_second_flight_started_like_the_first_makes_the_same_first_step)
{
    air_start(10000, 300);
    frame_time = 0.02;
    fly(1);
    navigation_state first = model.state;
    // These hundred frames leave a history of derivatives behind. If a start kept it, the exact
    // comparisons below would fail.
    fly(100);
    air_start(10000, 300);
    fly(1);
    EXPECT_EQ(model.state.w, first.w);
    EXPECT_EQ(model.state.u, first.u);
    EXPECT_EQ(model.state.position.z, first.position.z);
}

TEST_F(full_model, the_pitch_coupling_fades_to_a_quarter_by_350_feet_a_second)
{
    struct {
        double u, k;
    } cases[] = {{100, 1.0}, {250, 0.625}, {350, 0.25}, {600, 0.25}};
    frame_time = 0.0001;
    for (auto c : cases) {
        double u_dot[2];
        // The two runs differ only in q, so subtracting their u_dot removes drag and gravity and
        // leaves the coupling -k * q * w. At 250 ft/s that is -0.625 * 0.1 * 10 = -0.625 ft/s².
        for (int with_q = 0; with_q < 2; with_q++) {
            air_start(10000, c.u);
            model.state.w = 10.0;
            model.state.q = with_q ? 0.1 : 0.0;
            fly(1);
            u_dot[with_q] = model.state.u_dot;
        }
        EXPECT_NEAR(u_dot[1] - u_dot[0], -c.k * 0.1 * 10.0, 0.02) << c.u;
    }
}

TEST_F(full_model, the_speed_is_bounded_to_4000_feet_a_second)
{
    air_start(30000, 4500);
    frame_time = 0.01;
    fly(1);
    // Bounded in the first sub-step, then slowed by the drag of the nine others.
    double v = std::sqrt(model.state.u * model.state.u + model.state.v * model.state.v + model.state.w * model.state.w);
    EXPECT_LE(v, 4000.0);
    EXPECT_GT(v, 3990.0);
}

TEST_F(full_model, the_g_limit_stays_9_with_infinite_weapons)
{
    infinite_weapons = 1;
    set_model_g_limit(7.0);
    EXPECT_EQ(aircraft_g_limit, 9.0);
    infinite_weapons = 0;
    set_model_g_limit(7.0);
    EXPECT_EQ(aircraft_g_limit, 7.0);
    // Infinite weapons are off again by now, so invulnerability alone has to hold the limit at 9.
    invulnerable = 1;
    set_model_g_limit(6.0);
    EXPECT_EQ(aircraft_g_limit, 9.0);
}

TEST_F(full_model, braking_on_the_runway_stops_at_the_friction_distance)
{
    runway_roll(60 * knot);
    ASSERT_EQ(model.undercarriage.gear_down, 1);
    wheelbrake_state = 1;
    frame_time = 0.01;
    double x0 = model.state.position.x;
    int calls = 0;
    // The cap of 2000 frames, 20 s, ends the loop if the brakes fail to stop the aircraft. At 0.6
    // g the stop takes about 101.3 / 19.3 = 5.2 s.
    while (model.state.u > 0.0 && calls++ < 2000)
        fly(1);
    double v = 60 * knot;
    // 60 knots is 101.3 ft/s, so the distance is 101.3² / (2 * 0.6 * 32.2), about 265 ft. The
    // wheel brake supplies 0.4 of the 0.6.
    EXPECT_NEAR(model.state.position.x - x0, v * v / (2 * 0.6 * 32.2), 0.05 * 265.0);
    EXPECT_NEAR(model.undercarriage.wheel_brake_force, 0.4 * (weight() - model.aero.lift), 1.0);
    // It stays stopped.
    double x = model.state.position.x;
    fly(50);
    EXPECT_NEAR(model.state.position.x, x, 0.05);
    // With the gear up there is no brake and, on a runway, no friction.
    model.state.u = 60 * knot;
    set_gear_state(0);
    fly(1);
    EXPECT_EQ(model.undercarriage.wheel_brake_force, 0.0);
    EXPECT_EQ(model.undercarriage.rolling_friction_force, 0.0);
}

TEST_F(full_model, on_the_ground_a_nose_down_rate_at_level_pitch_stops)
{
    runway_roll(100);
    frame_time = 0.01;
    // Left alone, this rate would put the nose 0.003 rad down after one 0.01 s frame, far beyond
    // the limit on pitch below.
    model.state.q = -0.3;
    fly(1);
    EXPECT_GT(model.state.q, -0.001);
    EXPECT_GT(model.state.pitch, -1e-6);
}

// Leaving the runway and touching again: a bounce within 200 ticks is a landing without an
// evaluation; after that the touchdown record reaches the evaluation, and on the runway the
// touchdown sounds.
TEST_F(full_model, touchdowns_bounce_evaluate_sound_and_collapse_a_damaged_gear)
{
    runway_roll(250);
    frame_time = 0.01;
    skarn_landed = 1;
    model.state.position.z = -60.0;
    fly(1);
    EXPECT_EQ(model.ground.on_ground, 0);
    EXPECT_EQ(skarn_landed, 0);
    EXPECT_EQ(minimum_time_in_air, game_clock_time + 200);
    EXPECT_EQ(last_random_pilot_row, 13);
    EXPECT_EQ(selected_channel, 1);
    // A bounce.
    int32_t sounds = short_sound_effects_played;
    // At 5 ft/s the aircraft sinks 0.05 ft in the frame, just enough to make contact. The clock
    // has not moved since it left the ground, so the 200 ticks have not passed.
    model.state.position.z = -7.51;
    model.state.w = 5.0;
    fly(1);
    EXPECT_EQ(model.ground.on_ground, 1);
    EXPECT_EQ(skarn_landed, 1);
    EXPECT_EQ(last_touchdown.evaluations, 0);
    EXPECT_EQ(short_sound_effects_played, sounds + 1);
    EXPECT_EQ(last_short_sound_effect, 614);
    // A landing after 200 ticks in the air.
    model.state.position.z = -60.0;
    fly(1);
    game_clock_time += 201;
    model.state.position.z = -7.51;
    model.state.w = 8.0;
    model.state.u = 240.0;
    fly(1);
    ASSERT_EQ(last_touchdown.evaluations, 1);
    EXPECT_GT(last_touchdown.sink_rate, 0.0);
    // The touchdown record holds knots while the model holds ft/s, hence the division.
    EXPECT_NEAR(last_touchdown.ias, model.aero.indicated_airspeed / knot, 2.0);
    // With the gear damaged the gear collapses at the touchdown.
    model.state.position.z = -60.0;
    fly(1);
    set_skarn_fault_bit(fault_gear_damage, 1);
    // The clock is not advanced after this last lift-off, so the gear collapses even on a
    // touchdown that counts as a bounce.
    model.state.position.z = -3.0;
    model.state.w = 5.0;
    fly(1);
    EXPECT_EQ(uc_state, 0);
    set_skarn_fault_bit(fault_gear_damage, 0);
}

TEST_F(full_model, the_ground_warning_calls_when_the_path_meets_the_terrain_within_a_second)
{
    air_start(300, 500);
    set_gear_state(0);
    frame_time = 0.01;
    fly(1);
    // The counter is read after a first frame, so calls made while the flight settles do not
    // count. The level frame that follows is the control for the dive.
    int32_t before = random_pilot_samples_played;
    fly(1);
    EXPECT_EQ(random_pilot_samples_played, before);     // level: no warning
    model.state.w = 400.0;                              // diving: 300 ft in under a second
    fly(1);
    EXPECT_GT(random_pilot_samples_played, before);
    EXPECT_EQ(last_random_pilot_row, 62);
}
