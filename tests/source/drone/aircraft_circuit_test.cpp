// tests/source/drone/aircraft_circuit_test.cpp
// A computer-flown aircraft's whole circuit from the fixture island's runway, stepped at 20
// sub-steps a second and traced every second.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/system/timer.h"
#include "source/drone/air_drone.h"
#include "source/drone/plane_flight.h"
#include "tests/source/drone/aircraft_fixture.h"
#include "tools/datagen/features.h"

using namespace skarn;
using namespace aircraft_test;

namespace {

using aircraft_circuit = aircraft;

constexpr int32_t knots = 432;
constexpr int32_t step_feet = 1024 * ft;        // the runway's rectangle is in 1,024 ft steps

struct sample {
    int32_t second, mode, knots, feet, heading, pitch, roll, waypoint, committed;
};

std::string describe(const sample& s)
{
    char text[160];
    std::snprintf(text, sizeof text, "t %d mode %d %d kt %d ft hdg %d pitch %d roll %d wp %d committed %d", s.second,
                  s.mode, s.knots, s.feet, s.heading, s.pitch, s.roll, s.waypoint, s.committed);
    return text;
}

TEST_F(aircraft_circuit, taxis_takes_off_patrols_and_lands_on_the_runway)
{
    const auto& r = datagen::island_runway;
    const int32_t cx = (r.sx << 22) + static_cast<int32_t>((r.x0 + r.x1) / 2 * step_feet);
    const int32_t south = (r.sy << 22) + static_cast<int32_t>(r.y0 * step_feet);
    const int32_t standing = -get_drone_vertical_offset(fighter);
    const int32_t cap_x = 132 << 20, cap_y = 128 << 20;
    drone_record* d = drone(fighter, cx - 600 * ft, south - 2000 * ft, standing,
                            {{1, cx - 600 * ft, south - 2000 * ft, 0, 15 * knots},
                             {1, cx, south - 600 * ft, 0, 15 * knots},
                             {1, cx, south, 0, 15 * knots},
                             {2, cx, south + 15000 * ft, 2000 * ft, 250 * knots},
                             {2, 133 << 20, 124 << 20, 2000 * ft, 250 * knots},
                             {waypoint_cap_start, cap_x, cap_y, 4000 * ft, 250 * knots},
                             {2, cap_x, cap_y + 20000 * ft, 4000 * ft, 250 * knots},
                             {waypoint_approach, cx, south - 30000 * ft, 2000 * ft, 200 * knots},
                             {waypoint_landing, cx, south, 0, 140 * knots},
                             {1, cx, south + 9000 * ft, 0, 15 * knots}});
    waypoint_record* cap = get_next_waypoint_of_type(d->first_waypoint, waypoint_cap_start);
    cap->delay_time = 120 * 200;
    d->heading = 0x40000000;
    set_orientation(d);
    game_clock_time = 0;

    std::vector<sample> trace;
    int32_t lowest_clearance = 1 << 30;
    int32_t hill_passed = 0;
    for (int32_t step = 0; step < 20 * 1800 && !d->dead; ++step) {
        update_air_drone(d);
        game_clock_time += 10;
        if (d->position.x > (128 << 20) && d->flight_mode != flight_mode_taxi) {
            int32_t clear = d->position.z - get_terrain_elevation(d->position.x, d->position.y);
            lowest_clearance = std::min(lowest_clearance, clear);
            hill_passed = 1;
        }
        if (step % 20 == 0) {
            trace.push_back({step / 20, d->flight_mode, d->speed / knots, d->position.z / ft,
                             static_cast<int32_t>(static_cast<int64_t>(d->heading) * 360 >> 32),
                             angle(d->pitch) / deg, angle(d->roll) / deg,
                             test_support::waypoint_index(d, d->current_waypoint),
                             (d->flags & drone_flag_landing_committed) != 0});
        }
        if (d->speed == 0 && d->current_waypoint && !d->current_waypoint->next && step > 200)
            break;
    }
    // The whole trace goes with any failure.
    std::string all;
    for (const sample& s : trace)
        all += describe(s) + "\n";
    SCOPED_TRACE(all);
    ASSERT_FALSE(d->dead);
    EXPECT_TRUE(hill_passed);

    EXPECT_GT(lowest_clearance, 500 * ft) << "clear of the east hills";

    // Taxi at no more than 20 kt, roll in take-off mode, climb out in normal flight from 140 kt.
    int32_t first_normal = -1, first_landing = -1, cap_arrival = -1, cap_left = -1;
    const int32_t cap_index = test_support::waypoint_index(d, cap);
    for (size_t i = 0; i < trace.size(); ++i) {
        const sample& s = trace[i];
        if (first_normal < 0 && s.mode == flight_mode_taxi) {
            EXPECT_LE(s.knots, 20) << describe(s);
        }
        if (s.mode == flight_mode_takeoff && s.feet <= standing / ft) {
            EXPECT_LT(s.knots, 140) << describe(s);
        }
        if (s.mode == flight_mode_normal && first_normal < 0) {
            first_normal = s.second;
            EXPECT_EQ(trace[i - 1].mode, flight_mode_takeoff);
        }
        if (s.waypoint == cap_index + 1 && cap_arrival < 0)
            cap_arrival = s.second;
        if (s.waypoint > cap_index + 1 && cap_left < 0)
            cap_left = s.second;
        if (s.mode == flight_mode_landing && first_landing < 0)
            first_landing = s.second;
        if (s.mode == flight_mode_landing) {
            EXPECT_TRUE(s.committed) << describe(s);
            EXPECT_GE(s.knots, 71) << describe(s);
        }
    }
    EXPECT_GE(first_normal, 0);
    // The patrol shuttles until its end time, 120 s after it reached the "Cap Start".
    EXPECT_GT(cap_arrival, first_normal);
    EXPECT_GE(cap_left - cap_arrival, 120);
    EXPECT_GT(first_landing, cap_left);
    // It ends standing on its ground end point.
    EXPECT_EQ(d->speed, 0);
    EXPECT_EQ(d->current_waypoint, get_last_waypoint(d->first_waypoint));
    EXPECT_EQ(d->position.z, standing);
    EXPECT_NEAR(d->position.y, south + 9000 * ft, 1000 * ft);
}

} // namespace
