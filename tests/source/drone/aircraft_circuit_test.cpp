// tests/source/drone/aircraft_circuit_test.cpp
// A computer-flown aircraft's whole circuit from the fixture island's runway, stepped at 20
// sub-steps a second and traced every second.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/system/timer.h"
#include "source/drone/air_drone.h"
#include "source/drone/flyto.h"
#include "source/drone/plane_flight.h"
#include "tests/source/drone/aircraft_fixture.h"
#include "tools/datagen/features.h"

using namespace skarn;
using namespace aircraft_test;

namespace {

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

struct aircraft_circuit : aircraft {
    const datagen::sector_rectangle& r = datagen::island_runway;
    const int32_t cx = (r.sx << 22) + static_cast<int32_t>((r.x0 + r.x1) / 2 * step_feet);
    const int32_t south = (r.sy << 22) + static_cast<int32_t>(r.y0 * step_feet);   // the threshold
    int32_t standing = 0;                   // set once the drone headers are loaded
    std::vector<sample> trace;
    int32_t lowest_clearance = 1 << 30;     // over the hills of the island's east
    int32_t hill_passed = 0;

    // Ground waypoints of 15 kt to the threshold, the climb-out, a leg east over the hills, a
    // CAP leg with its end time 120 s on, the approach on the extended centreline, the
    // "Landing" threshold and two ground points along the runway.
    drone_record* circuit()
    {
        const int32_t cap_x = 132 << 20, cap_y = 128 << 20;
        standing = -get_drone_vertical_offset(fighter);
        drone_record* d = drone(fighter, cx - 600 * ft, south - 2000 * ft, standing,
                                {{1, cx - 600 * ft, south - 2000 * ft, 0, 15 * knots},
                                 {1, cx, south - 600 * ft, 0, 15 * knots},
                                 {1, cx, south, 0, 15 * knots},
                                 {2, cx, south + 15000 * ft, 2000 * ft, 250 * knots},
                                 {2, 133 << 20, 124 << 20, 2000 * ft, 250 * knots},
                                 {waypoint_cap_start, cap_x, cap_y, 4000 * ft, 250 * knots},
                                 {2, cap_x, cap_y + 20000 * ft, 4000 * ft, 250 * knots},
                                 {waypoint_approach, cx, south - 30000 * ft, 800 * ft, 200 * knots},
                                 {waypoint_landing, cx, south, 0, 140 * knots},
                                 {1, cx, south + 11500 * ft, 0, 15 * knots},
                                 {1, cx + 600 * ft, south + 12000 * ft, 0, 15 * knots}});
        get_next_waypoint_of_type(d->first_waypoint, waypoint_cap_start)->delay_time = 120 * 200;
        d->heading = 0x40000000;
        set_orientation(d);
        game_clock_time = 0;
        return d;
    }

    // Steps the aircraft until it stands at its route's end, traced every second.
    void fly(drone_record* d, int32_t seconds)
    {
        for (int32_t step = 0; step < 20 * seconds && !d->dead; ++step) {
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
    }

    std::string whole_trace() const
    {
        std::string all;
        for (const sample& s : trace)
            all += describe(s) + "\n";
        return all;
    }
};

TEST_F(aircraft_circuit, taxis_takes_off_patrols_and_lands_on_the_runway)
{
    drone_record* d = circuit();
    waypoint_record* cap = get_next_waypoint_of_type(d->first_waypoint, waypoint_cap_start);
    fly(d, 1800);
    // The whole trace goes with any failure.
    SCOPED_TRACE(whole_trace());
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
        if (s.mode == flight_mode_normal && first_normal < 0 && i > 0) {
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

    // Touched down in landing mode; past the "Landing" waypoint the roll brakes at a quarter of
    // the acceleration (5 kt a second for this type) down to 20 kt and taxis on no faster.
    const int32_t landing_index =
        test_support::waypoint_index(d, get_next_waypoint_of_type(d->first_waypoint, waypoint_landing));
    size_t down = 0;
    while (down < trace.size() && (trace[down].second < first_landing || trace[down].feet > standing / ft))
        down++;
    ASSERT_LT(down, trace.size());
    EXPECT_EQ(trace[down - 1].mode, flight_mode_landing);
    EXPECT_GT(trace[down].knots, 60);
    int32_t quarter = air_drone_characteristics[4][characteristic_acceleration] / 4;
    for (size_t i = down + 1; i < trace.size(); ++i) {
        const sample& s = trace[i];
        EXPECT_EQ(s.feet, standing / ft) << describe(s);
        if (s.waypoint <= landing_index || trace[i - 1].waypoint != s.waypoint)
            continue;
        if (trace[i - 1].knots > 26) {
            EXPECT_NEAR(trace[i - 1].knots - s.knots, quarter / knots, 1) << describe(s);
        } else {
            EXPECT_LE(s.knots, 21) << describe(s);   // closing on 20 kt from above
        }
    }
    // It ends standing on its ground end point.
    EXPECT_EQ(d->speed, 0);
    EXPECT_EQ(d->current_waypoint, get_last_waypoint(d->first_waypoint));
    EXPECT_EQ(d->position.z, standing);
    EXPECT_NEAR(d->position.y, south + 12000 * ft, 100 * ft);
}

TEST_F(aircraft_circuit, twenty_degrees_off_the_runway_line_it_goes_around_and_lands_on_the_second_pass)
{
    drone_record* d = circuit();
    waypoint_record* landing = get_next_waypoint_of_type(d->first_waypoint, waypoint_landing);
    const int32_t approach_index = test_support::waypoint_index(d, landing->previous);
    const int32_t out = 5000 * ft;
    d->current_waypoint = landing;
    d->previous_waypoint = landing->previous;
    d->flight_mode = flight_mode_normal;
    d->speed = 160 * knots;
    d->flags |= drone_flag_approach;
    d->position.x = cx - q31_mul(out, table_sine(20 * deg));
    d->position.y = south - q31_mul(out, table_cosine(20 * deg));
    d->position.z = 500 * ft;
    d->heading = 20 * deg;
    set_orientation(d);
    place_mobile_object(&d->object);
    fly(d, 900);
    SCOPED_TRACE(whole_trace());
    ASSERT_FALSE(d->dead);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[1].waypoint, approach_index) << "sent back to the approach waypoint";
    int32_t landed = 0;
    for (const sample& s : trace)
        landed = landed || (s.mode == flight_mode_taxi && s.committed && s.waypoint > approach_index);
    EXPECT_TRUE(landed);
    EXPECT_EQ(d->speed, 0);
    EXPECT_EQ(d->current_waypoint, get_last_waypoint(d->first_waypoint));
    EXPECT_EQ(d->position.z, standing);
}

} // namespace
