// tests/source/models/reduced_test.cpp
#include "source/models/reduced.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/menus/gamethrd.h"
#include "source/models/atmos.h"
#include "tests/source/models/model_fixture.h"

using namespace skarn;
using test_support::foot;

static const double pi = 3.14159265359;

// The reduced model flown from an air start at 5,000 ft over the sea.
struct reduced : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        model_id = 0;
        start_heading = 0;
        model_power_input = model_heading_input = model_pitch_input = model_roll_input = 0;
        start(5000);
    }
    void fly(int32_t calls)
    {
        for (int32_t i = 0; i < calls; i++)
            update_flight_model();
    }
};

TEST_F(reduced, the_lever_sets_the_speed_in_one_sub_step)
{
    struct {
        double lever, speed;
    } cases[] = {{0.5, 2000.0}, {0.0, 0.0}, {1.0, 4000.0}, {0.1, 400.0}};
    for (auto c : cases) {
        model.controls = {};
        model.controls.throttle_lever_1 = c.lever;
        update_vector_flight_model();
        EXPECT_NEAR(model.state.u, c.speed, 1e-9) << c.lever;
        EXPECT_NEAR(model.state.u_dot, 0.0, 1e-6) << c.lever;      // reached in the first sub-step
        EXPECT_EQ(model.state.v, 0.0);
        EXPECT_EQ(model.state.w, 0.0);
    }
}

TEST_F(reduced, full_stick_sets_the_body_rates_in_one_sub_step)
{
    model.controls.roll_stick = 1.0;
    model.controls.pitch_stick = -1.0;
    model.controls.yaw_pedals = 1.0;
    update_vector_flight_model();
    EXPECT_NEAR(model.state.p, pi, 1e-9);
    EXPECT_NEAR(model.state.q, -pi / 2, 1e-9);
    EXPECT_NEAR(model.state.r, pi / 4, 1e-9);
    EXPECT_NEAR(model.state.p_dot, 0.0, 1e-6);
}

TEST_F(reduced, a_small_roll_stick_rolls_at_its_rate_and_the_quaternion_stays_unit)
{
    model.controls.roll_stick = 0.1;
    const double dt = frame_time / 10;
    for (int i = 1; i <= 100; i++) {
        update_vector_flight_model();
        // The first sub-step brings p to its value; the attitude turns from the second. The
        // Euler angles are taken before each sub-step's integration, one sub-step behind.
        double expected = 0.1 * pi * (i * frame_time - dt);
        const double_quaternion& q = model.state.attitude;
        EXPECT_NEAR(2.0 * std::atan2(q.q1, q.q0), expected, 1e-6) << i;
        EXPECT_NEAR(model.state.roll, expected - 0.1 * pi * dt, 1e-6) << i;
        EXPECT_NEAR(get_double_quat_modulus(&model.state.attitude), 1.0, 1e-12);
    }
    EXPECT_NEAR(model.state.pitch, 0.0, 1e-9);
    EXPECT_NEAR(model.state.heading, 0.0, 1e-9);
}

TEST_F(reduced, flown_into_the_sea_it_stays_on_the_surface_with_its_velocity)
{
    vec3d at{model_vp->x, model_vp->y, 100 * foot};
    drop_into_flight_model(&at, 0, -45 * 11930465, 0, 0, 0, 0);
    model.controls.throttle_lever_1 = 0.5;
    for (int i = 0; i < 20; i++)
        update_vector_flight_model();
    EXPECT_EQ(model.state.position.z, 0.0);
    EXPECT_NEAR(model.state.u, 2000.0, 1e-9);
    EXPECT_NEAR(model.state.earth_velocity.z, 2000.0 * std::sin(45 * 0.01745329251994444), 0.1);
    EXPECT_EQ(model.ground.on_ground, 0);
}

TEST_F(reduced, the_map_edge_holds_it_2000_feet_inside)
{
    struct {
        double x, y, held_x, held_y;
    } cases[] = {{10.0, 500000.0, 2000.0, 500000.0}, {500000.0, 1048000.0, 500000.0, 1046575.99609375}};
    for (auto c : cases) {
        model.state.position = {c.x, c.y, -5000.0};
        model.controls.throttle_lever_1 = 0.0;
        update_vector_flight_model();
        EXPECT_NEAR(model.state.position.x, c.held_x, 1e-9);
        EXPECT_NEAR(model.state.position.y, c.held_y, 1e-9);
    }
}

// A flight through the driver: 5,000 ft, lever 0.1, a yaw turn of 90 degrees, then a dive into
// the sea; the outputs follow the inputs and the 3D object goes with the aircraft.
TEST_F(reduced, a_direct_flight_turns_dives_and_ends_on_the_sea)
{
    struct sample {
        int32_t airspeed, heading, pitch;
        double altitude;
        vec3d object;
    };
    std::vector<sample> trace;
    auto record = [&] {
        trace.push_back({model_airspeed, model_heading, model_pitch, model_barometric_altitude,
                         {model_3d->world->x, model_3d->world->y, model_3d->world->z}});
        EXPECT_EQ(model_3d->world, model_vp);
    };
    model.controls.throttle_lever_1 = 0.1;
    // Level.
    for (int i = 0; i < 20; i++) {
        update_flight_model();
        record();
    }
    double rho = get_rho_from_alt(5000.0);
    int32_t knots = static_cast<int32_t>(400.0 * std::sqrt(rho * 421.05263157894734) * 0.5925925925925926);
    EXPECT_NEAR(trace.back().airspeed, knots, 1);
    EXPECT_NEAR(trace.back().altitude, 5000.0 * 256, 1.0);
    EXPECT_EQ(trace.back().heading, 0);
    EXPECT_GT(trace.back().object.y, trace.front().object.y);     // northbound
    // Full left input on the heading axis yaws right at pi/4 rad/s: 90 degrees in two seconds.
    model_heading_input = -0x7FFFFFFF;
    for (int i = 0; i < 40; i++) {
        update_flight_model();
        record();
    }
    model_heading_input = 0;
    update_flight_model();
    record();
    EXPECT_NEAR(trace.back().heading / 11930465.0, 90.0, 0.5);
    vec3d turned = trace.back().object;
    update_flight_model();
    record();
    EXPECT_GT(trace.back().object.x, turned.x);                    // eastbound
    EXPECT_NEAR(trace.back().object.y, turned.y, 2);
    // Half the stick forward pitches down at pi/4 rad/s: 45 degrees in a second.
    model_pitch_input = -static_cast<int32_t>(0x7FFFFFFF * std::sqrt(0.5));
    for (int i = 0; i < 20; i++) {
        update_flight_model();
        record();
    }
    model_pitch_input = 0;
    update_flight_model();
    record();
    EXPECT_NEAR(trace.back().pitch / 11930465.0, -45.0, 0.5);
    EXPECT_NEAR(trace.back().heading / 11930465.0, 90.0, 0.5);
    // The dive: 283 ft/s down from about 5,000 ft.
    size_t dive = trace.size();
    for (int i = 0; i < 400; i++) {
        update_flight_model();
        record();
        if (i == 10) {
            // The flight path is the nose's, some 45 degrees down, in whole degrees.
            int32_t gamma = model_pitch / 11930465;
            EXPECT_NEAR(gamma, -45, 1);
            double expected = std::trunc(model_true_airspeed * std::cos(gamma * 0.01745328888888889));
            EXPECT_EQ(model_ground_speed, expected);
            EXPECT_LT(model_rate_of_climb, 0);
        }
    }
    for (size_t i = dive + 1; i < trace.size(); i++)
        EXPECT_LE(trace[i].altitude, trace[i - 1].altitude) << i;
    EXPECT_EQ(trace.back().altitude, 0.0);
    EXPECT_EQ(model.state.position.z, 0.0);
    EXPECT_EQ(trace.back().object.z, 0);
    EXPECT_EQ(model_radar_altitude, 0.0);
    EXPECT_NEAR(trace.back().airspeed, static_cast<int32_t>(400.0 * std::sqrt(get_rho_from_alt(0.0) * 421.05263157894734) * 0.5925925925925926), 1);
    EXPECT_EQ(model_3d->world->x, model_vp->x);
    EXPECT_GT(trace.size(), 400u);
}
