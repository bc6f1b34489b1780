// tests/source/models/flight_test.cpp
// A whole flight of the full model, driven call by call: take-off from the fixture runway,
// climb with the automatic gear and flaps, a turn, and a glide back onto the island.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "source/controls.h"
#include "source/models/ground_contact.h"
#include "source/models/engine.h"
#include "source/models/fullmodel.h"
#include "tests/source/models/full_fixture.h"

using namespace skarn;
using test_support::knot;

namespace {

constexpr double degree = 0.01745329251994444;

struct full_model_flight : test_support::full_model_fixture {
    double time = 0.0;
    double last_trace = -1.0;
    void stick(double pitch, double roll)
    {
        auto input = [](double v) {
            double x = std::sqrt(std::fabs(v)) * (v < 0 ? -1.0 : 1.0);
            return static_cast<int32_t>(std::fmax(-1.0, std::fmin(0.999, x)) * 2147483647.0);
        };
        model_pitch_input = input(pitch);
        model_roll_input = input(roll);
    }
    // A call of 0.02 s with the game clock moved on, and a trace line every second.
    void step()
    {
        update_flight_model();
        time += frame_time;
        game_clock_time += 4;
        if (time - last_trace >= 1.0) {
            last_trace = time;
            std::printf("t %5.1f  alt %7.1f ft  ias %5.1f kt  n %5.2f g  bank %6.1f  pitch %5.1f  hdg %6.1f  gear %d flaps %d ground %d\n",
                        time, -model.state.position.z, model.aero.indicated_airspeed / knot, model.aero.load_factor,
                        model.state.roll / degree, model.state.pitch / degree, model.state.heading / degree, uc_state,
                        flaps_state, model.ground.on_ground);
        }
    }
    // A simple pilot: the stick holds a pitch and a bank.
    void hold(double pitch, double bank)
    {
        double p = std::fmax(-0.6, std::fmin(0.6, (pitch * degree - model.state.pitch) * 3.0 - model.state.q * 1.5));
        double r = std::fmax(-0.6, std::fmin(0.6, (bank * degree - model.state.roll) * 2.0 - model.state.p * 0.5));
        stick(p, r);
    }
};

} // namespace

TEST_F(full_model_flight, takes_off_climbs_turns_and_settles_back_onto_the_island)
{
    frame_time = 0.02;
    auto_flap_adjust = 1;
    runway_roll(150 * knot);
    flaps_state = 1;
    // Both engines at military power, as the table gives it at sea level and rest.
    thrust(2 * engine_table_thrust(1, 0.0, 0.0));
    skarn_landed = 1;
    // Rotate: stick back until the wheels leave the runway.
    int calls = 0;
    double lift_off_time = -1.0;
    while (calls++ < 1500 && model.ground.on_ground) {
        stick(0.5, 0.0);
        step();
    }
    ASSERT_EQ(model.ground.on_ground, 0);
    lift_off_time = time;
    EXPECT_EQ(skarn_landed, 0);
    EXPECT_NEAR(minimum_time_in_air, game_clock_time + 200, 4);
    // Climb at 10 degrees; the gear starts up and the flaps go to AUTO half a second after
    // lift-off once above 200 ft or 225 kt.
    double retracted_at = -1.0;
    while (time < lift_off_time + 30.0 && -model.state.position.z < 2000.0) {
        hold(10.0, 0.0);
        step();
        if (retracted_at < 0.0 && uc_state == 4) {
            retracted_at = time;
            EXPECT_EQ(flaps_state, 0);
            EXPECT_TRUE(model_radar_altitude > 200.0 || model.aero.indicated_airspeed / knot > 225.0);
        }
    }
    ASSERT_GT(retracted_at, 0.0);
    EXPECT_GE(retracted_at - lift_off_time, 0.5 - 1e-9);
    EXPECT_GT(-model.state.position.z, 1000.0);
    EXPECT_LT(model.aero.load_factor, 9.0);
    // A bank held by the stick turns it back towards the island.
    thrust(8000);
    double heading = model.state.heading;
    double turned = 0.0;
    double until = time + 120.0;
    while (time < until && std::fabs(turned) < 175.0 * degree) {
        hold(6.0, 45.0);
        step();
        turned = std::remainder(model.state.heading - heading, 2 * 3.14159265359);
        EXPECT_LT(model.aero.load_factor, 9.0);
    }
    EXPECT_GT(std::fabs(turned), 175.0 * degree);
    // Thrust off, the stick eased forward, gear down: it settles onto the flat land.
    thrust(0);
    set_gear_state(3);
    int32_t evaluations = last_touchdown.evaluations;
    until = time + 300.0;
    while (time < until && !model.ground.on_ground) {
        double height = -model.state.position.z;
        hold(height > 250.0 ? -4.0 : height > 60.0 ? -1.0 : 3.0, 0.0);
        step();
    }
    ASSERT_EQ(model.ground.on_ground, 1);
    EXPECT_EQ(last_touchdown.evaluations, evaluations + 1);
    EXPECT_GT(last_touchdown.sink_rate, 0.0);
    // On the island: sectors 30 and 31 east, 30 to 33 north.
    EXPECT_GT(model.state.position.y, 30 * 16384.0);
    EXPECT_LT(model.state.position.y, 32 * 16384.0);
    EXPECT_GT(model.state.position.x, 30 * 16384.0);
    EXPECT_LT(model.state.position.x, 34 * 16384.0);
    std::printf("touchdown: %.1f kt, descent %.1f ft/s, pitch %.1f, roll %.1f; surface %d\n",
                last_touchdown.ias, last_touchdown.sink_rate,
                last_touchdown.pitch / degree, last_touchdown.roll / degree, model.ground.surface_type);
}

// From rest on the runway the wheels' static friction holds the aircraft until the thrust
// passes the rolling friction (0.2 of the weight) and, with the wheel brakes on, the brakes'
// 0.4 more; past that it rolls and gathers speed.
TEST_F(full_model_flight, breaks_away_from_rest_once_the_thrust_passes_friction_and_brakes)
{
    struct run {
        int32_t brakes;
        double thrust_per_weight;
        bool rolls;
    } const runs[] = {
        {0, 0.15, false}, {0, 0.25, true},   // friction alone
        {1, 0.55, false}, {1, 0.65, true},   // with the brakes: military power holds, reheat rolls
    };
    frame_time = 0.02;
    for (const run& r : runs) {
        SCOPED_TRACE(testing::Message() << "brakes " << r.brakes << ", thrust " << r.thrust_per_weight << " W");
        start(0, runway_x, runway_y);
        ASSERT_EQ(model.ground.on_ground, 1);
        wheelbrake_state = r.brakes;
        thrust(r.thrust_per_weight * weight());
        double x = model.state.position.x, y = model.state.position.y;
        for (int32_t i = 0; i < 250; i++)
            step();
        double moved = std::hypot(model.state.position.x - x, model.state.position.y - y);
        if (r.rolls) {
            // 5 s at (T - F) / m = 0.05 g: some 8 ft/s and 20 ft.
            EXPECT_GT(model.state.u, 4.0);
            EXPECT_GT(moved, 10.0);
            EXPECT_EQ(model.ground.on_ground, 1);
        } else {
            EXPECT_EQ(model.state.u, 0.0);
            EXPECT_LT(moved, 0.01);
        }
    }
    wheelbrake_state = 0;
}
