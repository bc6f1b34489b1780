// tests/source/avionics/avionics_test.cpp
// The automatic waypoint sequencing: a waypoint counts as passed inside a mile once the aircraft
// draws away from it or comes within 100 ft, never while the autopilot flies the stack, and the
// route's last waypoint stays current.
#include <gtest/gtest.h>

#include "source/avionics/avionics.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"

using namespace skarn;
using test_support::approach_foot;

namespace {

struct sequencing : test_support::approach_setup {
    void SetUp() override
    {
        approach_setup::SetUp();
        route({{1, 0, 0, 1000 * approach_foot}, {1, 0, 20000 * approach_foot, 1000 * approach_foot},
               {1, 0, 40000 * approach_foot, 1000 * approach_foot}},
              1);
        initialise_next_waypoint();
        model_use_carrier_stack_waypoints = 0;
    }
    void TearDown() override
    {
        model_use_carrier_stack_waypoints = 0;
        approach_setup::TearDown();
    }
    // Flies north along the route's line through the given distances short of waypoint 1 (ft),
    // one sequencing step each.
    void fly_past(std::initializer_list<int32_t> short_of)
    {
        for (int32_t feet : short_of) {
            fly_to(0, 20000 * approach_foot - feet * approach_foot, 1000 * approach_foot);
            update_next_waypoint();
        }
    }
};

} // namespace

TEST_F(sequencing, a_waypoint_is_passed_inside_a_mile_as_the_range_opens_or_within_100_ft)
{
    struct row {
        const char* what;
        std::initializer_list<int32_t> short_of;
        int32_t passed;
    } rows[] = {
        {"closing inside a mile", {6000, 4000, 2000, 1000}, 0},
        {"opening again", {4000, 2000, 1000, -1100}, 1},
        {"over it", {4000, 2000, 50}, 1},
        {"opening beyond a mile", {9000, 8000, 7000, 8000}, 0},
    };
    for (const row& r : rows) {
        SetUp();
        fly_past(r.short_of);
        EXPECT_EQ(player.current_waypoint, points[r.passed ? 2 : 1]) << r.what;
    }
}

TEST_F(sequencing, the_stack_holds_the_waypoint_and_the_last_one_is_never_passed)
{
    model_use_carrier_stack_waypoints = 1;
    fly_past({4000, 2000, 50});
    EXPECT_EQ(player.current_waypoint, points[1]) << "the stack flies its own points";
    model_use_carrier_stack_waypoints = 0;
    player.current_waypoint = points[2];
    fly_to(0, 40000 * approach_foot, 1000 * approach_foot);
    update_next_waypoint();
    EXPECT_EQ(player.current_waypoint, points[2]);
}
