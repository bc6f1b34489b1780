// tests/source/models/model_fixture.h
#pragma once
#include <gtest/gtest.h>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/terrain.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/user_drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

namespace test_support {

constexpr int32_t foot = 256;

// The player's aircraft over the fixture island's world, ready for a flight start: the drone's
// 3D object exists and its viewpoint sits over the sea south of the island.
struct flight_model_fixture : testing::Test {
    skarn::visual_initialisation_record record{};
    static constexpr int32_t sea_x = 0x4000000, sea_y = 0x4000000;

    void SetUp() override
    {
        load_war_zone(&record, datagen::fixture_war_zone);
        ASSERT_EQ(skarn::get_terrain_elevation(sea_x, sea_y), 0);
        skarn::setup_morv_drone();
        skarn::frame_time = 0.05;
        skarn::set_nearest_carrier({});
    }

    // A flight start at a height in feet over the sea, or over a point given in world units.
    void start(double feet, int32_t x = sea_x, int32_t y = sea_y)
    {
        skarn::model_vp->x = x;
        skarn::model_vp->y = y;
        skarn::model_vp->z = static_cast<int32_t>(feet * foot);
        skarn::initialise_flight_model();
    }
};

} // namespace test_support
