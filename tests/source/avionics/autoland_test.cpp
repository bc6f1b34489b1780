// tests/source/avionics/autoland_test.cpp
#include "source/avionics/autoland.h"

#include <gtest/gtest.h>

#include "source/avionics/avionics.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;

namespace {

struct autoland : test_support::approach_setup {};

} // namespace

TEST_F(autoland, too_heavy_only_over_the_limit_of_the_landing_flown_to)
{
    struct {
        int32_t type;
        double weight;
        int32_t carrier, field;
    } cases[] = {
        {waypoint_carrier_approach, 40901.0, 1, 0}, {waypoint_carrier_approach, 40900.0, 0, 0},
        {waypoint_carrier_landing, 40901.0, 1, 0},  {waypoint_approach, 40901.0, 0, 0},
        {waypoint_approach, 44501.0, 0, 1},         {waypoint_landing, 44500.0, 0, 0},
        {waypoint_landing, 44501.0, 0, 1},          {waypoint_turning, 90000.0, 0, 0},
    };
    for (auto& c : cases) {
        route({{waypoint_turning, 0, 0, 0}, {c.type, 1000, 1000, 0}}, 1);
        model_total_weight = c.weight;
        EXPECT_EQ(monitor_carrier_landing_weight(), c.carrier) << c.type << " " << c.weight;
        EXPECT_EQ(monitor_field_landing_weight(), c.field) << c.type << " " << c.weight;
        EXPECT_EQ(carrier_landing_weight_check, c.carrier);
        EXPECT_EQ(field_landing_weight_check, c.field);
    }
    initialise_landing_weight_monitor();
    EXPECT_EQ(carrier_landing_weight_check + field_landing_weight_check, 0);
}

TEST_F(autoland, the_flight_plan_extents_bound_the_route_and_autoland_starts_off)
{
    route({{waypoint_turning, 5000, -200, 0}, {waypoint_turning, -3000, 7000, 0}, {waypoint_landing, 100, 100, 0}});
    initialise_flight_plan_extents();
    EXPECT_EQ(flight_plan_min_x, -3000);
    EXPECT_EQ(flight_plan_max_x, 5000);
    EXPECT_EQ(flight_plan_min_y, -200);
    EXPECT_EQ(flight_plan_max_y, 7000);
    autoland_on = 1;
    auto_pilot_enabled = 1;
    initialise_auto_land();
    EXPECT_EQ(autoland_on, 0);
    EXPECT_EQ(auto_pilot_enabled, 0);
}
