// tests/source/models/forces_test.cpp
#include "source/models/forces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/drone/carrier_control.h"
#include "source/drone/user_drone.h"
#include "source/models/fcs.h"
#include "tests/source/models/full_fixture.h"

using namespace skarn;
using test_support::foot;
using test_support::knot;

// The test carrier at rest, heading north, and the aircraft on its deck with the gear down.
struct on_deck : test_support::full_model_fixture {
    static constexpr int32_t carrier_x = sea_x, carrier_y = sea_y;
    void SetUp() override
    {
        full_model_fixture::SetUp();
        set_nearest_carrier({1, 0, 0, carrier_x, carrier_y});
        start(65, carrier_x, carrier_y);
        ASSERT_EQ(model.ground.on_deck, 1);
        frame_time = 0.01;
        fly(1);
        ASSERT_EQ(skarn_on_carrier, 1);
    }
};

TEST_F(on_deck, the_start_lies_330_feet_aft_and_103_to_port)
{
    EXPECT_NEAR(model.state.position.x, carrier_y / 256.0 - 330.0, 1e-6);
    EXPECT_NEAR(model.state.position.y, carrier_x / 256.0 - 103.0, 1e-6);
}

// The arrest against an independent integration of the wire's law: m dv/dt = -(300 v + 450
// x_max) - R, x_max the greatest run-out past the wire point in whole feet as the wire measures
// it, R the other resistances.
TEST_F(on_deck, the_wire_stops_the_aircraft_as_its_law_says_then_holds_it)
{
    // The wire point 100 ft ahead, on the aircraft's line.
    double north0 = std::floor(model.state.position.x);
    int32_t wire_y = (static_cast<int32_t>(north0) + 100) * 256;
    set_player_waypoint_position(carrier_x - 103 * 256, wire_y);
    arrestor_hook_state = 2;
    skarn_landed = 1;
    no_crashes = 1;     // no friction on this open surface
    model.state.u = 120.0;
    model.ground.free = 1;
    double x = model.state.position.x - north0, v = 120.0, x_max = 0.0, t = 0.0, reference_stop = -1.0;
    double m = weight() / 32.2;
    const double step = 0.001;
    auto run_out = [&](double at) { return std::fmax(0.0, std::floor(at - 100.0) - 1.0); };
    double model_stop = -1.0;
    for (int call = 0; call < 1000 && model_stop < 0.0; call++) {
        fly(1);
        const aero_block& a = model.aero;
        double r = (a.drag - model.undercarriage.hook_force) * std::cos(a.alpha) + a.nonaero_force;
        for (int i = 0; i < 10 && reference_stop < 0.0; i++) {
            auto accel = [&](double xx, double vv) { return -(300 * vv + 450 * std::fmax(x_max, run_out(xx)) + r) / m; };
            double k1x = v, k1v = accel(x, v);
            double k2x = v + k1v * step / 2, k2v = accel(x + k1x * step / 2, v + k1v * step / 2);
            double k3x = v + k2v * step / 2, k3v = accel(x + k2x * step / 2, v + k2v * step / 2);
            double k4x = v + k3v * step, k4v = accel(x + k3x * step, v + k3v * step);
            x += (k1x + 2 * k2x + 2 * k3x + k4x) * step / 6;
            v += (k1v + 2 * k2v + 2 * k3v + k4v) * step / 6;
            x_max = std::fmax(x_max, run_out(x));
            t += step;
            if (v <= 0.0)
                reference_stop = t;
        }
        if (model.undercarriage.stopped)
            model_stop = (call + 1) * frame_time;
    }
    ASSERT_GT(reference_stop, 0.0);
    ASSERT_GT(model_stop, 0.0);
    EXPECT_NEAR(model_stop, reference_stop, 0.02 * reference_stop);
    EXPECT_NEAR(model.undercarriage.greatest_run_out, x_max, 0.02 * x_max);
    EXPECT_GT(x_max, 30.0);
    // Stopped, the wire holds 100 lb a foot of run-out, until the run-out is 20 ft below its
    // greatest.
    fly(5);
    const undercarriage_block& uc = model.undercarriage;
    EXPECT_NEAR(uc.hook_force, 100.0 * uc.hook_run_out, 1e-9);
    EXPECT_GT(uc.hook_force, 0.0);
    model.undercarriage.hook_run_out = uc.greatest_run_out - 20.0;
    fly(1);
    EXPECT_EQ(uc.hook_force, 0.0);
    EXPECT_EQ(uc.released, 1);
    model.undercarriage.hook_run_out = uc.greatest_run_out;
    fly(1);
    EXPECT_EQ(uc.hook_force, 0.0);
}

TEST_F(on_deck, attached_to_the_catapult_it_is_held_then_the_launch_throws_it)
{
    model.undercarriage.attached = 1;
    thrust(20000);
    double x0 = model.state.position.x;
    fly(20);
    EXPECT_EQ(model.ground.locked, 1);
    EXPECT_GE(model.aero.nonaero_force, 100000.0);
    EXPECT_NEAR(model.state.position.x, x0, 1e-6);
    EXPECT_EQ(model_nws_engage, 0);
    // The launch: by work and energy over the 330 ft to the carrier's reference point.
    catapult_state = 3;
    double work = 0.0, x = x0;
    double mu = model.ground.surface_type == 3 ? 0.2 : 0.4;
    while (model.state.position.x - x0 < 330.0) {
        fly(1);
        const aero_block& a = model.aero;
        double dx = model.state.position.x - x;
        x = model.state.position.x;
        work += ((4 * weight() - 110000.0) * 1.3 + 20000.0 - mu * (weight() - a.lift) - a.drag) * dx;
    }
    EXPECT_EQ(model.undercarriage.launch, 1);
    double expected = std::sqrt(2.0 * work / (weight() / 32.2));
    EXPECT_NEAR(model.state.u, expected, 0.03 * expected);
}

TEST_F(on_deck, a_slower_aircraft_is_pushed_on_by_the_moving_deck)
{
    set_nearest_carrier({1, 20 * 256, 0, carrier_x, carrier_y});
    fly(1);
    model.state.u = 10.0;
    model.ground.free = 1;
    model.ground.locked = 0;
    determine_nonaero_forces();
    EXPECT_NEAR(model.aero.nonaero_force, -model.undercarriage.rolling_friction_force, 1e-9);
    EXPECT_GT(model.undercarriage.rolling_friction_force, 0.0);
    // Held to the deck, it then moves with it.
    fly(1);
    EXPECT_EQ(model.ground.locked, 1);
    EXPECT_NEAR(model.state.u, 20.0, 1e-9);
    // No slower than 1 ft/s below the deck, the friction holds it back as usual.
    model.state.u = 19.5;
    model.ground.locked = 0;
    determine_nonaero_forces();
    EXPECT_GT(model.aero.nonaero_force, 0.0);
}

TEST(rolling_friction, follows_the_surface_table_and_gives_type_0_above_it)
{
    struct {
        int32_t type, carrier, gear;
        float gain;
    } cases[] = {{0, 0, 1, 0.4f}, {1, 0, 0, 0.5f}, {2, 0, 1, 0.5f}, {3, 1, 1, 0.2f}, {3, 1, 0, 0.0f},
                 {3, 0, 1, 0.5f}, {4, 0, 1, 0.2f}, {6, 0, 0, 0.0f}, {7, 0, 1, 0.2f}, {5, 0, 1, 0.4f},
                 {5, 0, 0, 0.5f}, {8, 0, 1, 0.4f}, {12, 0, 0, 0.4f}};
    model.ground.on_ground = 1;
    no_crashes = invincible = 0;
    for (auto c : cases) {
        model.ground.surface_type = c.type;
        skarn_on_carrier = c.carrier;
        model.undercarriage.gear_down = c.gear;
        EXPECT_EQ(get_rolling_friction_gain(), c.gain) << c.type << " " << c.gear;
    }
    no_crashes = 1;
    model.ground.surface_type = 1;
    EXPECT_EQ(get_rolling_friction_gain(), 0.0f);
    model.ground.on_ground = 0;
    no_crashes = 0;
    EXPECT_EQ(get_rolling_friction_gain(), 0.0f);
}

TEST(tumbling, nothing_calls_it_so_its_effects_stay_0)
{
    EXPECT_EQ(model_tumble_detected, 0);
    EXPECT_EQ(pitch_moment_tumble_effect, 0.0);
    EXPECT_EQ(roll_moment_tumble_effect, 0.0);
    EXPECT_EQ(yaw_moment_tumble_effect, 0.0);
}

// With no terrain loaded the ground is at 0 and, with the gear down, its level 7.5 ft up in
// earth z; the contact holds until the aircraft is more than 10 ft above it; the map edge holds
// it 2,000 ft inside.
TEST(clip_earth_position, contact_ends_only_10_feet_above_the_ground)
{
    model.undercarriage.gear_down = 1;
    model_above_carrier = 0;
    model.ground.on_ground = 0;
    double_vector p{500000.0, 500000.0, -7.0};
    EXPECT_EQ(clip_earth_position(&p), 1);
    EXPECT_EQ(p.z, -7.5);
    model.ground.on_ground = 1;
    struct {
        double z;
        int32_t contact;
    } cases[] = {{-17.0, 1}, {-17.5, 1}, {-17.6, 0}};
    for (auto c : cases) {
        double_vector q{500000.0, 500000.0, c.z};
        EXPECT_EQ(clip_earth_position(&q), c.contact) << c.z;
    }
    model.ground.on_ground = 0;
    double_vector edge{100.0, 2000000.0, -5000.0};
    EXPECT_EQ(clip_earth_position(&edge), 0);
    EXPECT_EQ(edge.x, 2000.0);
    EXPECT_EQ(edge.y, 1046575.99609375);
}
