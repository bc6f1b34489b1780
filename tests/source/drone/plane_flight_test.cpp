// tests/source/drone/plane_flight_test.cpp
#include "source/drone/plane_flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "source/drone/flyto.h"
#include "source/drone/plane_landing.h"
#include "tests/source/drone/aircraft_fixture.h"

using namespace skarn;
using namespace aircraft_test;

namespace {

using plane_flight = aircraft;

// High enough that the sea, the flare and the low-level landing rules play no part in the tests
// that use it.
constexpr int32_t high = 10000 * ft;

TEST_F(plane_flight, the_pull_up_limit_follows_the_lift_at_each_speed)
{
    struct {
        int32_t feet_per_second;
        double lift, load;
        int32_t degrees;
    } cases[] = {
        {200, 1.667, 1.02, 9},
        {400, 0.4167, 4.08, 18},
        {600, 0.188, 9.04, 27},
    };
    for (const auto& c : cases) {
        // The law's own figures, worked the Part's way.
        double v = c.feet_per_second;
        // At 200 ft/s this is 20000 / 12000 = 1.667 and at 400 it is 0.4167. At 600 it would be
        // 0.185, so the lower bound of 0.188 takes over.
        double lift = std::clamp(20000 / (0.001 * v * 300 * v), 0.188, 1.7);
        EXPECT_NEAR(lift, c.lift, 0.001);
        // 1.7 over the lift needed is the load the wings can bear. Load times 32.2 over the speed,
        // in radians per second, comes to 9.4, 18.8 and 27.8 degrees, and the table holds their
        // whole degrees.
        EXPECT_NEAR(1.7 / lift, c.load, 0.01);

        drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + 4000000, high, 100000}});
        d->speed = c.feet_per_second * ft;
        // A command of 90 degrees is far above any limit, so the pitch change of this one step is
        // the limit itself.
        update_plane_handling(d, 0, 90 * deg, 0, 0);
        // Limits are given per second and applied per step of 1/20 s: 18 degrees a second become
        // 0.9 degrees.
        EXPECT_EQ(pull_up_limit, per_step(static_cast<int64_t>(c.degrees) * deg)) << c.feet_per_second;
        EXPECT_EQ(push_over_limit, pull_up_limit / 4);
        EXPECT_EQ(roll_rate_limit, per_step(45LL * deg));
        EXPECT_NEAR(angle(d->pitch), pull_up_limit, deg / 20) << "a full pull";

        // A new aircraft, because the pull above has already changed the pitch of the first one.
        drone_record* e = drone(fighter, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + 4000000, high, 100000}});
        e->speed = c.feet_per_second * ft;
        update_plane_handling(e, 0, -90 * deg, 0, 0);
        EXPECT_NEAR(angle(e->pitch), -push_over_limit, deg / 20) << "a full push";
    }
}

TEST_F(plane_flight, near_a_carrier_landing_waypoint_the_wings_hold_still)
{
    int32_t z = 60 * ft;
    drone_record* d = drone(fighter, sea, sea, z, {{1, sea, sea - 400000, z, 40000}, {waypoint_carrier_landing, sea, sea + 200000, z, 40000}});
    // At 256 units to the foot the waypoint is about 780 ft ahead, within the 1,000 ft where the
    // roll limit drops to 0. The 300000 used below is about 1,170 ft.
    d->speed = 40000;
    update_plane_handling(d, 0, 0, 10 * deg, 0);
    // With the limit at 0 the 10 degree roll command is cut away completely, so the roll stays
    // exactly 0.
    EXPECT_EQ(roll_rate_limit, 0);
    EXPECT_EQ(d->roll, 0u);
    d->current_waypoint->y = sea + 300000;     // beyond 1,000 ft
    update_plane_handling(d, 0, 0, 10 * deg, 0);
    EXPECT_EQ(roll_rate_limit, per_step(45LL * deg));
}

TEST_F(plane_flight, at_speed_0_there_is_no_turn_coupling)
{
    drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 0}, {1, sea, sea + 4000000, high, 0}});
    // The turn rate divides by the speed, so a speed of 0 needs a path of its own that leaves the
    // coupling out.
    d->speed = 0;
    set_attitude(d, 0x20000000, 0, 0);
    int32_t pitch = per_step(5LL * deg);
    update_plane_handling(d, 0, pitch, per_step(30LL * deg), 0);
    // The increments are the commands themselves.
    EXPECT_NEAR(angle(d->pitch), pitch, deg / 20);
    EXPECT_NEAR(angle(d->heading - 0x20000000u), 0, deg / 20);
    EXPECT_NEAR(angle(d->roll), per_step(30LL * deg), deg / 20);
}

TEST_F(plane_flight, a_coordinated_turn_yaws_by_the_bank_and_pulls_the_rest)
{
    drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 0}, {1, sea, sea + 4000000, high, 0}});
    d->speed = 400 * ft;
    set_attitude(d, 0, 0, 45 * deg);
    update_plane_handling(d, 0, 0, 1, 0);
    // Yaw of a level turn in one step: tan(bank) * g / v * 0.05 s. Here that is 1 * 32.2 / 400 *
    // 0.05 = 0.004 radians, about 0.23 degrees.
    double k = std::tan(3.14159265358979 / 4) * 32.2 / 400 * 0.05;
    // Pitch and yaw each cos 45 x K in the aircraft's axes: at 45 degrees the pair is a level turn.
    EXPECT_NEAR(angle(d->heading), k * 683565275.58, 0.05 * deg);
    EXPECT_NEAR(angle(d->pitch), 0, 0.05 * deg);
}

TEST_F(plane_flight, a_climb_scales_a_positive_acceleration_command)
{
    // A positive command is multiplied by 1 - 2 sin(pitch): about 0.65 at 10 degrees and 0 at 30,
    // where the climb takes all the thrust. A negative command is not reduced.
    struct {
        int32_t pitch_degrees, command;
        double factor;
    } cases[] = {
        {0, 0x40000000, 1.0},
        {10, 0x40000000, 1 - 2 * std::sin(10 * 3.14159265358979 / 180)},
        {30, 0x40000000, 0.0},
        {10, -0x40000000, 1.0},
    };
    for (const auto& c : cases) {
        drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 0}, {1, sea, sea + 4000000, high, 0}});
        d->speed = 400 * ft;
        set_attitude(d, 0, static_cast<uint32_t>(c.pitch_degrees * deg), 0);
        update_plane_handling(d, c.command, 0, 0, 0);
        EXPECT_NEAR(last_acceleration, c.command * c.factor, 0x7FFFFFFF / 500.0) << c.pitch_degrees;
        int32_t accel = air_drone_characteristics[4][characteristic_acceleration];
        // The command is a signed fraction with 0x7FFFFFFF as full scale, so 0x40000000 asks for
        // half the aircraft's acceleration. The product is widened to 64 bits before the shift
        // because it does not fit in 32.
        EXPECT_NEAR(d->speed - 400 * ft, per_step(static_cast<int64_t>(accel) * last_acceleration >> 31), 1);
    }
}

TEST_F(plane_flight, the_flare_raises_the_nose_from_1500_ft_and_lowers_it_inside_200)
{
    // Inside 200 ft a raised nose comes down by 1 degree a second, while a level or lowered one is
    // left alone. From there out to 1,500 ft a low nose rises by 2 degrees a second, and at 6
    // degrees it is high enough and holds.
    struct {
        int32_t feet_out, pitch_degrees;
        int32_t change;
    } cases[] = {
        {100, 3, -per_step(deg)},  {100, 0, 0},       {100, -2, 0},
        {800, 2, per_step(2LL * deg)}, {800, 6, 0}, {1400, -3, per_step(2LL * deg)},
    };
    for (const auto& c : cases) {
        int32_t z = 100 * ft;
        drone_record* d = drone(fighter, sea, sea, z, {{1, sea, sea - 4000000, high, 40000}, {7, sea, sea + c.feet_out * ft, 0, 40000}});
        d->speed = 200 * ft;
        // The flare depends on this mode as well as on the distance to the waypoint.
        d->flight_mode = flight_mode_landing;
        uint32_t pitch = static_cast<uint32_t>(c.pitch_degrees * deg);
        set_attitude(d, 0, pitch, 0);
        // The pull of 3 degrees a second given here must not show in the result, since the flare
        // replaces the pitch command.
        update_plane_handling(d, 0, per_step(3LL * deg), 0, 0);
        // The difference of two unsigned angles wraps correctly through zero, which the negative
        // pitches need.
        EXPECT_EQ(angle(d->pitch - pitch), c.change) << c.feet_out << " ft, " << c.pitch_degrees << " degrees";
    }
}

// With the nose raised for the flare the aircraft still sinks: inside 1,500 ft its height follows
// the line down to the waypoint, whatever its pitch; further out the pitch carries it.
TEST_F(plane_flight, in_the_flare_band_a_landing_aircraft_sinks_along_the_line_to_its_waypoint)
{
    // The last two rows are the counter-cases: one is beyond 1,500 ft, the other is close enough
    // but not in landing mode. In both the aircraft climbs with its 5 degree pitch.
    struct {
        int32_t feet_out, pitch_degrees, mode;
        bool glides;
    } cases[] = {
        {1400, 5, flight_mode_landing, true}, {600, 3, flight_mode_landing, true}, {100, 0, flight_mode_landing, true},
        {2000, 5, flight_mode_landing, false}, {600, 5, flight_mode_normal, false},
    };
    for (const auto& c : cases) {
        int32_t z = 100 * ft, out = c.feet_out * ft;
        drone_record* d = drone(fighter, sea, sea, z, {{1, sea, sea - 4000000, high, 40000}, {7, sea, sea + out, 0, 40000}});
        d->speed = 200 * ft;
        d->flight_mode = c.mode;
        set_attitude(d, 0, static_cast<uint32_t>(c.pitch_degrees * deg), 0);
        // Taken before the move, so the expected height uses the distance covered in this step:
        // 200 ft/s gives 10 ft.
        int32_t step = per_step(d->speed);
        move_plane(d);
        // At 1,400 ft out the aircraft loses 10/1400 of its 100 ft, which is 182 units. Without
        // the glide, 5 degrees of pitch would lift it by about 223 units instead.
        int32_t expected = c.glides ? z - static_cast<int32_t>(static_cast<int64_t>(z) * step / out)
                                    : z + q31_mul(step, table_sine(static_cast<uint32_t>(c.pitch_degrees * deg)));
        EXPECT_NEAR(d->position.z, expected, 2) << c.feet_out << " ft out, mode " << c.mode;
    }
}

TEST_F(plane_flight, a_weave_under_fire_starts_only_below_20_degrees_of_pitch)
{
    for (int32_t degrees : {10, -15, 25}) {
        drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 0}, {1, sea, sea + 4000000, high, 0}});
        d->speed = 400 * ft;
        set_attitude(d, 0, static_cast<uint32_t>(degrees * deg), 0);
        // Bit 2 asks for evasion and bit 4 shows that a weave is running. The limit applies to
        // both signs of pitch, so -15 starts a weave and 25 does not.
        d->flag_byte = 2;
        update_plane_handling(d, 0, 0, 0, 0);
        EXPECT_EQ((d->flag_byte & 4) != 0, std::abs(degrees) < 20) << degrees;
    }
    drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 0}, {1, sea, sea + 4000000, high, 0}});
    // A running weave with no request behind it must be ended by the update.
    d->flag_byte = 4;
    update_plane_handling(d, 0, 0, 0, 0);
    EXPECT_EQ(d->flag_byte & 4, 0) << "no request, no evasion";
}

TEST_F(plane_flight, under_the_pitch_floor_the_pull_grows_by_band)
{
    // The aircraft flies level, so the floor lies below_degrees above its nose. Within the
    // smallest band nothing is done, then a twentieth of the gap is taken per step, and for a wide
    // gap the whole of it is commanded.
    struct {
        double below_degrees;
        double expected_degrees;    // the pitch command before the rate limit
    } cases[] = {
        {0.5, 0.0},
        {3.0, 0.05 * 3.0},      // (0.1 t)^2 is held at 0.05
        {5.0, 0.05 * 5.0},
        {15.0, 15.0},
    };
    for (const auto& c : cases) {
        drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 0}, {1, sea, sea + 4000000, high, 0}});
        d->speed = 400 * ft;
        d->pitch_floor = static_cast<uint32_t>(static_cast<int64_t>(c.below_degrees * deg));
        // The command is a push of 5 degrees a second, so a result of zero or more also shows that
        // the floor overrides the pilot's command.
        update_plane_handling(d, 0, -per_step(5LL * deg), 0, 0);
        double limit = pull_up_limit / static_cast<double>(deg);
        // The 15 degree case asks for far more than one step allows. At 400 ft/s the limit is 18
        // degrees a second, so 0.9 degrees is expected.
        EXPECT_NEAR(angle(d->pitch) / static_cast<double>(deg), std::min(c.expected_degrees, limit), 0.05)
            << c.below_degrees;
    }
}

TEST_F(plane_flight, fly_to_arrival_rules_by_waypoint)
{
    // A low carrier-landing aircraft past its point arrives without moving.
    drone_record* d = drone(fighter, sea, sea, 60 * ft, {{1, sea, sea - 400000, 60 * ft, 40000}, {waypoint_carrier_landing, sea, sea - 5000, 60 * ft, 40000}});
    d->speed = 40000;
    // Set beforehand so that the check below can see arrival clear it.
    d->flags |= drone_flag_facing_waypoint;
    int32_t point[3] = {sea, sea - 5000, 60 * ft};
    const int32_t* row = air_drone_characteristics[4];
    EXPECT_EQ(plane_fly_to(d, point, row[2], row[0], row[1], row[3], row[5], row[4], 12800), 1);
    // The position is compared exactly: on this path the function returns before it moves the
    // aircraft.
    EXPECT_EQ(d->position.y, sea);
    EXPECT_FALSE(d->flags & drone_flag_facing_waypoint);

    // Ahead of it, or too high, it flies on.
    point[1] = sea + 5000;
    // The waypoint is moved along with the aim point, so the two still agree. The point is now
    // 5000 units ahead, less than the 12800 passed as the last argument, so nearness alone does
    // not count as arrival here.
    d->current_waypoint->y = sea + 5000;
    EXPECT_EQ(plane_fly_to(d, point, row[2], row[0], row[1], row[3], row[5], row[4], 12800), 0);

    // On a ground waypoint at its standing height it has landed.
    drone_record* g = drone(fighter, flat_x, flat_y, -get_drone_vertical_offset(fighter), {{1, flat_x, flat_y - 400000, 0, 8640}, {7, flat_x, flat_y + 1000, 0, 8640}});
    g->speed = 4000;
    int32_t ground[3] = {flat_x, flat_y + 1000, 0};
    EXPECT_EQ(plane_fly_to(g, ground, row[2], row[0], row[1], row[3], row[5], row[4], 5000), 1);

    // A raised waypoint: arrived when the aim point is elsewhere, never in formation.
    drone_record* r = drone(fighter, sea, sea, high, {{1, sea, sea - 400000, high, 100000}, {1, sea, sea + 1000, high, 100000}});
    r->speed = 100000;
    // A difference of one unit in height is enough for the aim point to count as elsewhere.
    int32_t elsewhere[3] = {sea, sea + 1000, high + 1};
    EXPECT_EQ(plane_fly_to(r, elsewhere, row[2], row[0], row[1], row[3], row[5], row[4], 5000), 1);
    // With the same geometry, the formation flag alone turns the arrival into 0, so a wingman does
    // not finish a waypoint of its own accord.
    r->flags |= drone_flag_keep_formation;
    EXPECT_EQ(plane_fly_to(r, elsewhere, row[2], row[0], row[1], row[3], row[5], row[4], 5000), 0);
}

TEST_F(plane_flight, a_wingman_banks_harder_the_further_it_points_from_its_leader)
{
    struct {
        uint32_t heading;           // the leader lies due north
        double bank_degrees;
    } cases[] = {{0, 40.0}, {0x80000000u, 70.0}};
    for (const auto& c : cases) {
        drone_record* leader = drone(fighter, sea, sea + 4000000, high, {{1, sea, sea, high, 100000}});
        drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + 4000000, high, 100000}});
        d->flags |= drone_flag_keep_formation;
        // The formation is flown on user_drone, so the leader has to be the player's aircraft for
        // this test.
        user_drone = leader;
        d->speed = 100000;
        // An aim point far to the east: a turn at the full bank.
        int32_t point[3] = {sea + 4000000, sea, high};
        const int32_t* row = air_drone_characteristics[4];
        // The roll builds up by at most 45 / 20 = 2.25 degrees a step, so 70 degrees need about 32
        // steps and 60 leave time to settle. Heading and position are put back each time so that
        // only the roll changes.
        for (int32_t step = 0; step < 60; ++step) {
            d->heading = c.heading;
            d->position.x = sea;
            d->position.y = sea;
            plane_fly_to(d, point, row[2], row[0], row[1], row[3], row[5], row[4], 0);
        }
        // Cleared inside the loop, before the next case makes its own leader.
        user_drone = nullptr;
        // The magnitude is compared, so the test does not depend on which sign a right bank has.
        EXPECT_NEAR(std::fabs(angle(d->roll) / static_cast<double>(deg)), c.bank_degrees, 1.0) << c.heading;
    }
}

TEST_F(plane_flight, passing_a_waypoint_outside_the_radius_arrives_once_it_falls_behind)
{
    // The point lies 60000 units to the side of the course, far outside the radius of 1000, so
    // only passing it can count as arrival.
    drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea - 400000, high, 100000}, {1, sea + 60000, sea + 200000, high, 100000}});
    d->speed = 100000;
    int32_t point[3] = {sea + 60000, sea + 200000, high};
    const int32_t* row = air_drone_characteristics[4];
    int32_t arrived_at = -1;
    // At 5000 units a step the point comes abeam after 40 steps. The limit of 100 stops the loop
    // if arrival is never reported.
    for (int32_t step = 0; step < 100 && arrived_at < 0; ++step) {
        d->heading = 0;     // hold the course past the point
        // The heading was written directly, so the orientation must be rebuilt from it before the
        // aircraft moves.
        set_orientation(d);
        if (plane_fly_to(d, point, row[2], row[0], row[1], row[3], row[5], row[4], 1000))
            arrived_at = step;
    }
    ASSERT_GE(arrived_at, 0);
    EXPECT_GE(d->position.y, sea + 200000);
    // Arrival may come at most two steps late, with 256 units, one foot, to spare for rounding.
    EXPECT_LT(d->position.y, sea + 200000 + 2 * per_step(d->speed) + 256);
}

TEST_F(plane_flight, move_plane_keeps_the_aircraft_above_the_ground_and_inside_the_map)
{
    // Into a hillside.
    int32_t e = get_terrain_elevation(hill_x, hill_y);
    // Guards the test itself: without real high ground here, the crash below would prove nothing
    // about hills.
    ASSERT_GT(e, 1000 * ft);
    drone_record* h = drone(fighter, hill_x, hill_y, e - get_drone_vertical_offset(fighter), {{1, hill_x, hill_y, high, 100000}, {1, hill_x, hill_y + 4000000, high, 100000}});
    h->speed = 100000;
    set_attitude(h, 0, static_cast<uint32_t>(-30 * deg), 0);
    move_plane(h);
    EXPECT_TRUE(h->dead);

    // Over the sea towards a ground waypoint it settles on the surface.
    drone_record* s = drone(fighter, sea, sea, 100, {{1, sea, sea - 4000, 0, 100000}, {7, sea, sea + 4000000, 0, 100000}});
    s->speed = 100000;
    set_attitude(s, 0, static_cast<uint32_t>(-10 * deg), 0);
    move_plane(s);
    EXPECT_FALSE(s->dead);
    EXPECT_EQ(s->position.z, -offset(s));

    // Between two raised waypoints the sea kills it too.
    drone_record* r = drone(fighter, sea, sea, 100, {{1, sea, sea - 4000, high, 100000}, {1, sea, sea + 4000000, high, 100000}});
    r->speed = 100000;
    set_attitude(r, 0, static_cast<uint32_t>(-10 * deg), 0);
    move_plane(r);
    EXPECT_TRUE(r->dead);

    // 50,000 ft at the most.
    drone_record* c = drone(fighter, sea, sea, 12800000 - 100, {{1, sea, sea, high, 100000}, {1, sea, sea + 4000000, high, 100000}});
    c->speed = 100000;
    set_attitude(c, 0, 30 * deg, 0);
    move_plane(c);
    EXPECT_EQ(c->position.z, 12800000);

    // Off the map edge.
    drone_record* m = drone(fighter, 0x0FFFFFFF - 100, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + 4000000, high, 100000}});
    m->speed = 100000;
    set_attitude(m, 0x40000000, 0, 0);
    move_plane(m);
    EXPECT_TRUE(m->dead);
    // Besides being marked dead, it must be out of the map's lists, since its position no longer
    // belongs to any part of the map.
    EXPECT_EQ(m->object.map_list, 0);
}

TEST_F(plane_flight, angles_from_radians_wrap_and_refuse_the_infinite)
{
    EXPECT_EQ(radians_to_binary(3.14159265358979323846 / 2), 0x40000000u);
    EXPECT_EQ(radians_to_binary(-3.14159265358979323846 / 2), 0xC0000000u);
    // A full turn and a quarter comes back as a quarter. The tolerance of 2 units covers the
    // rounding of the larger value.
    EXPECT_NEAR(angle(radians_to_binary(2 * 3.14159265358979323846 + 3.14159265358979323846 / 2) - 0x40000000u), 0, 2);
    radians_to_binary(1e30);       // wraps without overflow
    radians_to_binary(-1e30);
    // An infinite angle or one that is not a number has no remainder to wrap, so both give 0.
    EXPECT_EQ(radians_to_binary(HUGE_VAL), 0u);
    EXPECT_EQ(radians_to_binary(std::nan("")), 0u);
}

TEST_F(plane_flight, the_helpers)
{
    drone_record* d = drone(fighter, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea + 100000, sea, high, 100000}});
    d->speed = 100000;
    EXPECT_NEAR(get_heading_to_waypoint(d), 90 * deg, deg / 20);
    int32_t accel = air_drone_characteristics[4][characteristic_acceleration];
    // The result is the wanted change of speed over the aircraft's acceleration, as a fraction of
    // full scale. A change of exactly one acceleration is full scale, and half of it is
    // 0x40000000.
    EXPECT_EQ(get_velocity_matching_acceleration(d, 100000 + accel), 0x7FFFFFFF);
    // Twice the acceleration is cut to minus full scale, 0x80000001. The limits are symmetric, so
    // 0x80000000, which cannot be negated, does not occur.
    EXPECT_EQ(get_velocity_matching_acceleration(d, 100000 - 2 * accel), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(get_velocity_matching_acceleration(d, 100000 + accel / 2), 0x40000000);
    // The sum does not fit in 32 bits, so it must be held at the upper bound before it can wrap to
    // a negative number. Below, -5 + 3 = -2 is raised to the lower bound of 0.
    EXPECT_EQ(bound_addition(0x7FFFFFF0, 100, 0, 0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_EQ(bound_addition(-5, 3, 0, 10), 0);
    EXPECT_NEAR(find_angle_between_line_and_xy_plane(0, 0, 0, 1000, 0, 1000), 45 * deg, deg / 20);
    d->velocity[0] = per_step(1000);
    // Velocities are stored per step and reported per second, so the value is multiplied back by
    // 20. per_step has already rounded, hence the tolerance of one unit for each step.
    EXPECT_NEAR(get_drone_velocity_x(d), per_step(1000) * 20, 20);
    d->velocity[1] = delta_time;
    EXPECT_EQ(get_drone_velocity_y(d), 0);
}

} // namespace
