// tests/source/drone/plane_landing_test.cpp
#include "source/drone/plane_landing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/terrlos.h"
#include "source/drone/flyto.h"
#include "source/drone/plane_flight.h"
#include "tests/source/drone/aircraft_fixture.h"

using namespace skarn;
using namespace aircraft_test;

namespace {

using plane_landing = aircraft;

// A foot is 256 units, so the 4,055,040 used below is 3 miles: 3 x 5280 x 256.
constexpr int32_t mile = 4055040 / 3;       // statute mile, world units
constexpr int32_t high = 3000 * ft;

// Points the aircraft and its horizontal velocity the same way, since the models may read either.
// A full circle is 2^32, so a negative angle cast to unsigned wraps to the right heading. Heading
// 0 moves along +y (north) and 0x40000000 along +x (east). The vertical velocity is left as it
// was.
void head_along(drone_record* d, uint32_t heading)
{
    d->heading = heading;
    set_orientation(d);
    d->velocity[0] = q31_mul(per_step(d->speed), table_sine(heading));
    d->velocity[1] = q31_mul(per_step(d->speed), table_cosine(heading));
}

// Speeds are 256ths of a foot per second, about 432 to the knot. The schedule runs from 30720 (71
// kt) at the threshold to 156160 (361 kt) at 3 miles, and stays flat beyond.
TEST_F(plane_landing, the_approach_speed_falls_linearly_inside_3_miles)
{
    for (int32_t i = 0; i <= 9; ++i) {
        // Ten samples over 4 miles: i = 0 to 6 fall on the slope and 7 to 9 on the flat part. At i
        // = 6, 8/3 miles out, the expected speed is 30720 + 125440 x 8/9 = 142222. The product
        // with the distance needs 64 bits.
        int64_t d = static_cast<int64_t>(4 * mile) * i / 9;
        int64_t expected = d >= 4055040 ? 156160 : 30720 + 125440 * d / 4055040;
        EXPECT_EQ(get_approach_speed(d), expected) << d;
    }
    EXPECT_NEAR(get_approach_speed(3 * mile) / 432.0, 361.5, 0.05);
    EXPECT_NEAR(get_approach_speed(0) / 432.0, 71.1, 0.05);
}

// Outside the band even 40 degrees off counts as on course, so the heading cannot cause a
// go-around there. Inside it, 8 degrees passes and 20 fails on either side; the exact limit
// between them is not pinned down.
TEST_F(plane_landing, on_course_only_matters_between_1000_and_12000_ft)
{
    struct {
        int32_t feet_out;
        int32_t degrees_off;
        int32_t on_course;
    } cases[] = {
        {900, 40, 1}, {12100, 40, 1}, {5000, 20, 0}, {5000, 8, 1}, {5000, -8, 1}, {5000, -20, 0},
    };
    for (const auto& c : cases) {
        // The runway runs north from the threshold.
        drone_record* d = drone(fighter, sea, sea - c.feet_out * ft, 500 * ft,
                                {{8, sea, sea - 4 * mile, 500 * ft, 100000}, {7, sea, sea, 0, 100000}, {7, sea, sea + 3 * mile, 0, 8640}});
        d->speed = 100000;
        head_along(d, static_cast<uint32_t>(c.degrees_off * deg));
        EXPECT_EQ(on_course_for_landing(d), c.on_course) << c.feet_out << " ft, " << c.degrees_off;
    }
}

// The model refuses the landing by returning 0 and moving the current waypoint back from the
// threshold to the type 8 waypoint, not to the start of the route.
TEST_F(plane_landing, twenty_degrees_off_at_5000_ft_goes_around_to_the_approach_waypoint)
{
    drone_record* d = drone(fighter, sea, sea - 5000 * ft, 500 * ft,
                            {{1, sea, sea - 8 * mile, high, 100000}, {8, sea, sea - 4 * mile, 1500 * ft, 100000},
                             {7, sea, sea, 0, 100000}, {7, sea, sea + 3 * mile, 0, 8640}});
    d->current_waypoint = d->first_waypoint->next->next;
    d->speed = 100000;
    d->flight_mode = flight_mode_normal;
    head_along(d, 20 * deg);
    EXPECT_EQ(air_drone_landing_model(d), 0);
    EXPECT_EQ(d->current_waypoint, d->first_waypoint->next);
    // The flag is set even though this call sent the aircraft around, so it does not by itself
    // mean that the landing goes ahead.
    EXPECT_TRUE(d->flags & drone_flag_landing_committed);

    // Lined up it lands: landing mode, and never slower than the schedule.
    d->current_waypoint = d->first_waypoint->next->next;
    head_along(d, 0);
    EXPECT_EQ(air_drone_landing_model(d), 1);
    EXPECT_EQ(d->flight_mode, flight_mode_landing);
    // At 5000 ft the schedule gives 30720 + 39595 = 70315, about 163 kt. The minimum is there
    // because the aircraft's own table entry may be lower than the schedule.
    EXPECT_GE(d->speed, std::min<int32_t>(get_approach_speed(5000 * ft), air_drone_characteristics[4][5]));
}

struct carrier_case {
    drone_record* carrier;
    drone_record* aircraft;
};

// Builds a carrier on heading 0 and an aircraft 3000 ft south of it at 300 ft, already on its
// landing waypoint. The model alters the aircraft, so each trial builds a new pair.
carrier_case carrier_landing(aircraft* f, uint32_t aircraft_heading, int32_t carrier_speed)
{
    drone_record* carrier = f->drone(ship, sea, sea, 0, {{1, sea, sea, 0, 0}, {1, sea, sea + 40 * mile, 0, 0}}, 7);
    carrier->heading = 0;
    carrier->speed = carrier_speed;
    drone_record* d = f->drone(wingman_type, sea, sea - 3000 * ft, 300 * ft,
                               {{1, sea, sea - 8 * mile, high, 100000}, {waypoint_carrier_pre_approach, sea, sea - 4 * mile, 1200 * ft, 100000},
                                {waypoint_carrier_approach, sea, sea - 2 * mile, 600 * ft, 100000},
                                {waypoint_carrier_landing, sea, sea, 65 * ft, 60000}});
    // Starts at the second waypoint: the first is an ordinary one and is not tied to the ship.
    for (waypoint_record* w = d->first_waypoint->next; w; w = w->next)
        w->carrier = carrier;
    d->current_waypoint = d->first_waypoint->next->next->next;
    d->speed = 60000;
    d->flight_mode = flight_mode_normal;
    head_along(d, aircraft_heading);
    return {carrier, d};
}

TEST_F(plane_landing, a_carrier_landing_30_degrees_off_goes_back_to_the_pre_approach_point)
{
    // 38 - 8 = 30 and -22 - 8 = -30, so both sides of the deck's line are tried. Each must skip
    // back over the approach waypoint to the pre-approach one.
    for (int32_t degrees : {38, -22}) {     // 30 off the deck's line at heading + 8
        carrier_case c = carrier_landing(this, static_cast<uint32_t>(degrees * deg), 4320);
        EXPECT_EQ(air_drone_landing_model(c.aircraft), 0) << degrees;
        EXPECT_EQ(c.aircraft->current_waypoint, c.aircraft->first_waypoint->next) << degrees;
    }
    carrier_case c = carrier_landing(this, 8 * deg, 4320);
    EXPECT_EQ(air_drone_landing_model(c.aircraft), 1);
    // The lower bound is 68 ft plus the aircraft's standing height, less 1 ft of slack. The
    // aircraft starts at 300 ft, so the check catches a descent that goes below the deck in one
    // step.
    EXPECT_GE(c.aircraft->position.z, 0x4400 - get_drone_vertical_offset(wingman_type) - 256);
}

TEST_F(plane_landing, without_a_pre_approach_waypoint_a_bad_carrier_approach_is_fatal)
{
    // 60 degrees is 52 off the deck's line, enough to force the go-around that has to look for the
    // pre-approach waypoint.
    carrier_case c = carrier_landing(this, 60 * deg, 4320);
    c.aircraft->first_waypoint->next->type = 1;
    // The call ends the process, so it runs in a child process and the remaining tests still run.
    EXPECT_EXIT(air_drone_landing_model(c.aircraft), testing::ExitedWithCode(255), "No carrier pre-approach waypoint found.");
}

// 60480 / 432 is 140 kt exactly, so the limit itself already hands over. At 50000 (116 kt) only
// height does it, and 100 units, under half a foot, is enough.
TEST_F(plane_landing, take_off_hands_over_at_140_kt_or_once_airborne)
{
    struct {
        int32_t speed, height_above_standing, mode;
    } cases[] = {
        {50000, 0, flight_mode_takeoff},
        {60480, 0, flight_mode_normal},
        {50000, 100, flight_mode_normal},
    };
    for (const auto& c : cases) {
        // The vertical offset is negative, so its negation is the z of an aircraft standing on the
        // ground.
        int32_t standing = -get_drone_vertical_offset(fighter);
        drone_record* d = drone(fighter, flat_x, flat_y, standing + c.height_above_standing,
                                {{7, flat_x, flat_y - 2000, 0, 8640}, {1, flat_x, flat_y + 2 * mile, 1000 * ft, 100000}});
        d->speed = c.speed;
        d->flight_mode = flight_mode_taxi;
        d->flags |= drone_flag_approach;
        EXPECT_EQ(air_drone_takeoff_model(d), 1);
        EXPECT_EQ(d->flight_mode, c.mode) << c.speed << " " << c.height_above_standing;
        // The approach flag is cleared in every row, also where the aircraft stays in take-off
        // mode.
        EXPECT_FALSE(d->flags & drone_flag_approach);
    }
    // Not after a raised waypoint.
    drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + mile, high, 100000}});
    d->flight_mode = flight_mode_taxi;
    EXPECT_EQ(air_drone_takeoff_model(d), 0);
}

// Starts at 100 kt in landing mode; the first call already switches to taxi mode, and the later
// calls must go on braking in that mode.
TEST_F(plane_landing, the_landing_roll_brakes_at_a_quarter_to_20_kt)
{
    int32_t standing = -get_drone_vertical_offset(fighter);
    drone_record* d = drone(fighter, flat_x, flat_y, standing,
                            {{7, flat_x, flat_y - 2000, 0, 8640}, {7, flat_x, flat_y + 3 * mile, 0, 8640}});
    d->speed = 100 * 432;
    d->flight_mode = flight_mode_landing;
    d->flags |= drone_flag_landing_committed;
    int32_t a = air_drone_characteristics[4][characteristic_acceleration];
    // A quarter of the acceleration while the gap to 20 kt exceeds it, then closing on 20 kt.
    for (int32_t step = 0; step < 600; ++step) {
        int32_t before = d->speed;
        ASSERT_EQ(air_drone_taxiing_model(d), 1);
        EXPECT_EQ(d->flight_mode, flight_mode_taxi);
        // While the excess over 8640 (20 kt) is at least a / 4, each step takes off a fixed
        // amount, within 1 for rounding. Below that the braking fades with the gap, so only a
        // speed that never rises is required.
        if (before - 8640 >= a / 4)
            EXPECT_NEAR(before - d->speed, per_step(a / 4), 1) << step;
        else
            EXPECT_LE(d->speed, before) << step;
    }
    // The fading approach need not reach 20 kt exactly, so 1 kt is allowed. The exact speed is set
    // by hand next to show that braking stops there.
    EXPECT_LE(d->speed, 8640 + 432);
    d->speed = 8640;
    air_drone_taxiing_model(d);
    EXPECT_EQ(d->speed, 8640) << "no braking from 20 kt";
    EXPECT_EQ(d->position.z, standing);
}

// Each refused row breaks one condition: nearly 8 ft up instead of 4, 9000 instead of 8640 (20
// kt), normal flight mode, or a raised waypoint. The landing roll above is accepted in taxi mode
// well over 20 kt, but with the landing-committed flag set.
TEST_F(plane_landing, the_taxi_model_takes_only_slow_aircraft_on_the_ground)
{
    int32_t standing = -get_drone_vertical_offset(fighter);
    struct {
        int32_t mode, z, speed, wp_z;
        int32_t taken;
    } cases[] = {
        {flight_mode_none, standing, 4000, 0, 1},   {flight_mode_taxi, standing + 1000, 8640, 0, 1},
        {flight_mode_taxi, standing + 2000, 4000, 0, 0}, {flight_mode_taxi, standing, 9000, 0, 0},
        {flight_mode_normal, standing, 4000, 0, 0}, {flight_mode_taxi, standing, 4000, 1000, 0},
    };
    for (const auto& c : cases) {
        drone_record* d = drone(fighter, flat_x, flat_y, c.z, {{7, flat_x, flat_y - 2000, 0, 6480}, {7, flat_x, flat_y + mile, c.wp_z, 6480}});
        d->speed = c.speed;
        d->flight_mode = c.mode;
        EXPECT_EQ(air_drone_taxiing_model(d), c.taken) << c.mode << " " << c.z << " " << c.speed << " " << c.wp_z;
    }
}

// Finds the lowest clear pitch by brute force and compares the model's floor with it, so the
// expected value follows the terrain data.
TEST_F(plane_landing, over_a_ridge_the_floor_is_the_lowest_clear_pitch_plus_15_degrees)
{
    int32_t top = get_terrain_elevation(hill_x, hill_y);
    ASSERT_GT(top, 2500 * ft);
    // Low to the west of the summit, heading east at it.
    int32_t x = hill_x - (2 << 20), y = hill_y, z = 1200 * ft;
    ASSERT_LT(get_terrain_elevation(x, y), z);
    drone_record* d = drone(fighter, x, y, z, {{1, x, y, z, 150000}, {1, hill_x + (6 << 20), y, z, 150000}});
    d->speed = 700 * ft;
    d->flight_mode = flight_mode_normal;
    head_along(d, 0x40000000);
    air_drone_ground_avoidance(d);
    EXPECT_EQ(d->ground_check_timer, 4000);

    // The look-ahead grows with the square of the speed: 700 x 700 / 2 x 10 = 2,450,000 units,
    // about 9570 ft, which reaches past the summit when level.
    double length = 700.0 * 700.0 / 2 * 10;
    double lowest = 90;
    // Scans upwards in tenths of a degree and stops at the first clear line, which is therefore
    // the lowest.
    for (int32_t tenth = -700; tenth <= 700; ++tenth) {
        double p = tenth / 10.0 * 3.14159265358979323846 / 180;
        int32_t from[3] = {x, y, z};
        int32_t to[3] = {static_cast<int32_t>(x + length * std::cos(p)), y, static_cast<int32_t>(z + length * std::sin(p))};
        int32_t out[3];
        if (terrain_los_clear_position(from, to, out, 3)) {
            lowest = tenth / 10.0;
            break;
        }
    }
    // Rejects a scan that proves nothing: 90 is left when no line was clear, and -70 means the
    // very first one was.
    ASSERT_GT(lowest, -70.0);
    ASSERT_LT(lowest, 70.0);
    EXPECT_NEAR(angle(d->pitch_floor) / static_cast<double>(deg), lowest + 15, 2.0);

    // The next check waits 4 seconds, less while turning.
    uint32_t floor = d->pitch_floor;
    // Zero serves as a marker: a new check would overwrite it, while a call that only counts down
    // takes 50 off the timer and leaves it alone.
    d->pitch_floor = 0;
    air_drone_ground_avoidance(d);
    EXPECT_EQ(d->ground_check_timer, 4000 - 50);
    EXPECT_EQ(d->pitch_floor, 0u);
    d->speed = 400 * ft;
    set_attitude(d, 0x40000000, 0, 60 * deg);
    update_plane_handling(d, 0, 0, 1, 0);
    EXPECT_LT(d->ground_check_timer, 4000 - 50);
    (void)floor;

    // No floor outside normal and combat flight, or towards a ground waypoint.
    d->flight_mode = flight_mode_landing;
    air_drone_ground_avoidance(d);
    EXPECT_EQ(d->pitch_floor, no_pitch_floor);
}

// The expected answer is worked out in seconds: time to close on the ship, time to slow down and a
// 60 s margin must together be less than the carrier's time to its turn.
TEST_F(plane_landing, the_hold_is_left_when_the_landing_ends_before_the_carrier_turns)
{
    struct {
        int64_t aircraft_distance;
        int32_t aircraft_speed;
        int64_t carrier_distance;
        int32_t carrier_speed;
    } cases[] = {
        {4 * mile, 100000, 40 * mile, 8640},
        {4 * mile, 100000, 1 * mile, 8640},
        {2 * mile, 60000, 10 * mile, 8640},
        {2 * mile, 60000, 10 * mile, 0},            // a carrier at rest never turns
        {2 * mile, 8640, 40 * mile, 8640},          // no faster than the carrier: it holds
        {2 * mile, 4000, 40 * mile, 8640},
        {1 * mile, 200000, 3 * mile, 12960},
    };
    for (const auto& c : cases) {
        bool expected;
        // The order matters: a carrier at rest would divide by zero in tc, and equal speeds would
        // do so in t1.
        if (c.carrier_speed == 0) {
            expected = true;
        } else if (c.aircraft_speed <= c.carrier_speed) {
            expected = false;
        } else {
            double tc = static_cast<double>(c.carrier_distance) / c.carrier_speed;
            double t1 = static_cast<double>(c.aircraft_distance) / (c.aircraft_speed - c.carrier_speed);
            double v = std::max(c.carrier_speed + 4320, 30720);
            // Inverts the approach schedule to get the distance at which it calls for v. In these
            // rows v is always 30720, so d0 is 0.
            double d0 = v == 30720 ? 0 : (v - 30720) * 4055040 / 125440;
            double a = std::trunc((v - c.carrier_speed) / 432 * 0.5924170616);
            double b = std::trunc((c.aircraft_speed - c.carrier_speed) / 432.0 * 0.5924170616);
            // Row 1: 59.2 s to close, (125 - 30) / 2 = 47.5 s to slow and 60 s give 166.7 s,
            // against 6258 s to the turn, so it leaves. Row 2 has only 156.4 s and holds.
            expected = t1 + d0 / (v - c.carrier_speed) + std::fabs(b - a) / 2 + 60 < tc;
        }
        EXPECT_EQ(may_leave_carrier_hold(c.aircraft_distance, c.aircraft_speed, c.carrier_distance, c.carrier_speed),
                  expected)
            << c.aircraft_distance << " " << c.aircraft_speed << " " << c.carrier_distance << " " << c.carrier_speed;
    }
    // The first two rows again with fixed answers, independent of the formula in the loop.
    EXPECT_TRUE(may_leave_carrier_hold(4 * mile, 100000, 40 * mile, 8640));
    EXPECT_FALSE(may_leave_carrier_hold(4 * mile, 100000, 1 * mile, 8640));
}

} // namespace
