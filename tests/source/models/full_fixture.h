// tests/source/models/full_fixture.h
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "source/drone/user_controls.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/fullmodel.h"
#include "source/models/landing_eval.h"
#include "source/weapons/weapons.h"
#include "source/models/engine.h"
#include "tests/source/models/model_fixture.h"
#include "tools/datagen/features.h"

namespace test_support {

constexpr double knot = 1.6878098571011957;    // ft/s

// The full model over the fixture island, controls centred, engines giving the thrusts a test
// sets.
struct full_model_fixture : flight_model_fixture {
    // The fixture runway runs north; its centre line, 800 ft in from its south end.
    static constexpr int32_t runway_x = datagen::island_runway.sx * (1 << 22) + static_cast<int32_t>(7.75 * (1 << 18));
    static constexpr int32_t runway_y = datagen::island_runway.sy * (1 << 22) + static_cast<int32_t>(2.0 * (1 << 18)) + 800 * foot;

    void SetUp() override
    {
        flight_model_fixture::SetUp();
        skarn::model_id = 1;
        skarn::start_heading = 0;
        skarn::model_power_input = skarn::model_heading_input = skarn::model_pitch_input = skarn::model_roll_input = 0;
        skarn::game_clock_time = 10000;
        skarn::flaps_state = 0;
        skarn::last_touchdown = {};
    }
    // Both engines held at half the thrust each; the fuel is not drawn.
    void thrust(double total)
    {
        skarn::infinite_fuel = 1;
        skarn::engine_thrust_fixed = 1;
        skarn::engine_fixed_thrust[0] = skarn::engine_fixed_thrust[1] = total / 2;
        skarn::model.engine.engines[0].thrust = skarn::model.engine.engines[1].thrust = total / 2;
    }
    void fly(int32_t calls)
    {
        for (int32_t i = 0; i < calls; i++)
            skarn::update_flight_model();
    }
    // An air start at a height and speed (ft, ft/s), wings level, heading north.
    void air_start(double feet, double speed)
    {
        start(feet);
        skarn::vec3d p{skarn::model_vp->x, skarn::model_vp->y, skarn::model_vp->z};
        skarn::drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(speed * 256), 0, 0);
        thrust(0);
    }
    // A start on the runway, rolling at a speed (ft/s): a start stands still, so the test sets
    // the speed and that the wheels roll freely.
    void runway_roll(double speed)
    {
        start(0, runway_x, runway_y);
        ASSERT_EQ(skarn::model.ground.on_ground, 1);
        fly(1);
        ASSERT_EQ(skarn::model.ground.surface_type, 6);
        skarn::model.state.u = speed;
        skarn::model.ground.free = 1;
    }
    double weight() const { return skarn::model.mass.gross_weight; }
};

} // namespace test_support
