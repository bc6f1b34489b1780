// tests/source/drone/aircraft_flight_test.cpp
// A computer-flown aircraft in a headless flight: the frame loop's drone update flies it by the
// aircraft flight models.
#include <gtest/gtest.h>

#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/plane_flight.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Puts a computer-flown fighter over open sea beside a player's aircraft on land, runs a headless
// flight, and checks the fighter's mode, eastward progress, height and track. Frames and checks
// are queued first and run when fly is called, so each lambda reads the drones at its own place in
// the flight.
constexpr int32_t land_x = (30 << 22) + (4 << 18), land_y = (31 << 22) + (4 << 18);
constexpr int32_t sea = 100 << 20;

TEST(aircraft_flight, the_drone_update_flies_a_fighter_along_its_route_in_normal_flight)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();
    drone_record* player_aircraft = make_drone(make_task(1, 6), 453);
    add_route(player_aircraft, {{1, land_x, land_y + 400000, 0, 8000}, {2, land_x, land_y + 1400000, 90000, 8000}});
    drone_record* fighter = make_drone(make_task(2, 2), 225);
    // Both waypoints share y and height, so the leg runs due east and a change in y or z is drift.
    add_route(fighter, {{1, sea, sea + 900000, 900000, 90000}, {2, sea + 9000000, sea + 900000, 900000, 90000}});
    ASSERT_EQ(fighter->drone_class, 2);

    int32_t start_x = 0, modes_seen = 0;
    fh::add_frames(3, 10);
    fh::add_action([&] { start_x = fighter->position.x; });
    // Fifty frames of 40 ticks make 2000 ticks, which is 10 s at 200 ticks a second.
    for (int32_t i = 0; i < 50; i++)
        fh::add_frames(1, 40);
    fh::add_action([&] {
        modes_seen = fighter->flight_mode;
        EXPECT_FALSE(fighter->dead);
        EXPECT_EQ(fighter->flight_mode, flight_mode_normal);
        // 10 s at about 350 ft/s, eastwards.
        EXPECT_GT(fighter->position.x - start_x, 2000 * 256);
        // The tolerance of 20000 is about 78 ft at 256 units a foot.
        EXPECT_NEAR(fighter->position.z, 900000, 20000);
        EXPECT_NEAR(fighter->position.y, sea + 900000, 20000);
    });
    fh::fly();
    EXPECT_EQ(modes_seen, flight_mode_normal);
}

} // namespace
