// tests/source/drone/air_drone_test.cpp
#include "source/drone/air_drone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/drone/plane_flight.h"
#include "source/drone/task.h"
#include "source/drone/wingman.h"
#include "source/warmodel/warmodel.h"
#include "tests/source/drone/aircraft_fixture.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;
using namespace aircraft_test;

namespace {

using air_drone = aircraft;

constexpr int32_t high = 5000 * ft;
// This comes to 1,351,680 units, which is 5,280 ft at 256 units a foot.
constexpr int32_t mile = 4055040 / 3;

TEST_F(air_drone, the_war_model_generator_starts_at_1_and_steps_the_shared_seed)
{
    initialise_war_model();
    // A separate generator serves as the reference: after initialise_war_model both must give the
    // same sequence, draw for draw.
    test_support::two_step_generator g;
    for (int32_t i = 0; i < 20; ++i) {
        int32_t v = war_model_random();
        EXPECT_EQ(v, g.next()) << i;
        EXPECT_GE(v, 0);
        EXPECT_EQ(v & 0x8000, 0);
    }
    uint32_t state = static_cast<uint32_t>(war_model_random_number);
    (void)state;
    EXPECT_EQ(get_warmodel_random_seed(), war_model_random_number);
    // Setting the seed replaces the state outright, so the next draw is 1 however many came
    // before.
    set_warmodel_random_seed(1);
    EXPECT_EQ(war_model_random(), 1);
}

TEST_F(air_drone, retreat_jitter_mirrors_the_point_with_a_random_spread)
{
    struct {
        int32_t height;         // above the sea
        int32_t dx, dy, dz;
    } cases[] = {
        {high, 400000, -300000, 100000},   // high, hz != 0
        {high, 400000, 0, 0},              // high, hz = 0
        {200 * ft, -300000, 500000, 5000}, // within 500 ft of the surface
    };
    for (const auto& c : cases) {
        drone_record* d = drone(fighter, sea, sea, c.height, {{1, sea, sea, high, 100000}, {1, sea, sea + mile, high, 100000}});
        // Both generators restart for each case, so the expected values below must draw in the
        // same order as the function: x, then y, then z.
        initialise_war_model();
        test_support::two_step_generator g;
        int32_t point[3] = {sea + c.dx, sea + c.dy, c.height + c.dz};
        do_wary_drifter_impressions(d, point);
        // Half the offset is the least distance and a random part of the other half is added on
        // the opposite side. For dx = 400000, hx is 200000 and x ends 200,000 to 399,999 units
        // west of the drone.
        int32_t hx = c.dx / 2, hy = c.dy / 2, hz = c.dz / 2;
        // A zero half offset leaves the coordinate alone and takes no draw. The test for it also
        // prevents a remainder by zero, and a draw made here anyway would shift the values of y
        // and z.
        int32_t x = hx ? sea - hx - g.next() % hx : sea + c.dx;
        int32_t y = hy ? sea - hy - g.next() % hy : sea + c.dy;
        int32_t z;
        // Above 500 ft the height is mirrored like x and y. At or below it the point is always put
        // level or higher, by less than 128,000 units (500 ft), whatever hz says, so the drone is
        // not sent into the sea. High up with hz = 0, the climb stays under 64,000 units (250 ft).
        if (c.height > 500 * ft && hz)
            z = c.height - hz - g.next() % hz;
        else if (c.height <= 500 * ft)
            z = c.height + g.next() % 128000;
        else
            z = c.height + g.next() % 64000;
        EXPECT_EQ(point[0], x) << c.dx;
        EXPECT_EQ(point[1], y) << c.dy;
        EXPECT_EQ(point[2], z) << c.dz;
    }
}

TEST_F(air_drone, the_touchdown_point_lies_267_ft_astern_on_heading_plus_4)
{
    for (uint32_t heading : {0u, 0x20000000u, 0x9ABCDEF0u, 0xF0000000u}) {
        drone_record* carrier = drone(ship, sea, sea, 0, {{1, sea, sea, 0, 0}}, 7);
        carrier->heading = heading;
        int32_t point[3];
        get_carrier_touchdown_point(carrier, point);
        // The heading is a fraction of a full turn of 2^32, and 4 degrees are added to it. 68352
        // is 267 * 256, and subtracting the sine and cosine parts places the point astern: for
        // heading 0 it lies about 4,768 units west and 68,185 south.
        double b = (static_cast<double>(heading) / 4294967296.0) * 2 * 3.14159265358979323846 + 4 * 3.14159265358979323846 / 180;
        EXPECT_NEAR(point[0], sea - 68352 * std::sin(b), 30) << heading;
        EXPECT_NEAR(point[1], sea - 68352 * std::cos(b), 30) << heading;
        // The height is 65 ft (65 * 256) for every heading, with the ship at sea level.
        EXPECT_EQ(point[2], 16640);
    }
}

TEST_F(air_drone, an_aim_point_off_the_map_kills_the_drone)
{
    // The drone itself is still on the map at x = 1000; it is the waypoint at x = -5000 that gets
    // it killed.
    drone_record* d = drone(helicopter, 1000, sea, high, {{1, sea, sea, high, 20000}, {1, -5000, sea, high, 20000}}, 1);
    int32_t point[3];
    get_drone_fly_to_point(d, point);
    EXPECT_TRUE(d->dead);
    // The counterpart with its waypoint inside the map must survive and be given that waypoint's x
    // exactly.
    drone_record* e = drone(helicopter, sea, sea, high, {{1, sea, sea, high, 20000}, {1, sea + mile, sea, high, 20000}}, 1);
    get_drone_fly_to_point(e, point);
    EXPECT_FALSE(e->dead);
    EXPECT_EQ(point[0], sea + mile);
}

TEST_F(air_drone, a_wingman_keeps_station_breaks_and_then_takes_its_break_target)
{
    task_record* task = test_support::make_task(1, 1);
    drone_record* leader = test_support::make_drone(task, fighter, sea, sea, high);
    drone_record* wing = test_support::make_drone(task, fighter, sea + 1000, sea - 1000, high);
    // Creation order decides the roles: the first drone made leads the task and the second gets
    // number 1. That number minus one indexes the formation rows and the wingman arrays, hence the
    // 0 used below.
    ASSERT_EQ(task->first_drone, leader);
    ASSERT_EQ(wing->number_in_task, 1);
    wing->flags |= drone_flag_keep_formation;
    wing->heading = 0x40000000;     // east: right is south, forward east
    set_orientation(wing);
    game_clock_time = 10000;
    int32_t point[3];

    get_drone_fly_to_point(wing, point);
    const int32_t* station = follow_me_formation_data[0];
    // The station is measured from the leader at (sea, sea), not from the wingman's own place
    // 1,000 units away on each axis.
    EXPECT_NEAR(point[0], sea + station[1], 2);
    EXPECT_NEAR(point[1], sea - station[0], 2);
    EXPECT_NEAR(point[2], high + station[2], 2);

    target_handle target{};
    target.type = target_kind_fixed_point;
    target.position[0] = sea + 5000;
    target.position[1] = sea + 7000;
    target.position[2] = high;
    wingman_break_target[0] = &target;
    wingman_breaking_direction[0] = 1;
    // While the clock is short of this time the break position takes the place of the station, and
    // the break target is held back, so the wingman's target stays null.
    wingman_stop_breaking_time[0] = game_clock_time + 2000;
    get_drone_fly_to_point(wing, point);
    EXPECT_NEAR(point[0], sea + break_right_formation_data[0][1], 2);
    EXPECT_NEAR(point[1], sea - break_right_formation_data[0][0], 2);
    EXPECT_EQ(wing->target, nullptr);

    // The first call after the stop time does the handover: it sets the target and zeroes the
    // time, but still returns the station. The target's position comes out from the second call
    // on, so the two calls cannot be merged.
    game_clock_time += 2100;        // half a second after the break
    get_drone_fly_to_point(wing, point);
    EXPECT_EQ(wing->target, &target);
    EXPECT_EQ(wingman_stop_breaking_time[0], 0);
    EXPECT_NEAR(point[0], sea + station[1], 2) << "on station as the break ends";
    get_drone_fly_to_point(wing, point);
    EXPECT_EQ(point[0], target.position[0]) << "then at the target";
    EXPECT_EQ(point[1], target.position[1]);
}

TEST_F(air_drone, a_wingman_slot_lies_on_the_leaders_axes_and_a_break_point_level_on_its_own_heading)
{
    task_record* task = test_support::make_task(1, 1);
    drone_record* leader = test_support::make_drone(task, fighter, sea, sea, high);
    drone_record* wing = test_support::make_drone(task, fighter, sea - 500000, sea - 500000, high);
    // The leader flies north at 100,000 units a second, so 12 seconds of travel adds 1,200,000 to
    // y and nothing to x or height.
    leader->speed = 100000;
    wing->flags |= drone_flag_keep_formation;
    set_attitude(leader, 0, 0, 0);                      // north
    // Turning and banking the wingman away from the leader makes any use of the wrong axes show up
    // in the checks below.
    set_attitude(wing, 0x40000000, 0, 60 * deg);        // east, banked hard right
    game_clock_time = 10000;
    current_formation_ptr = &spread_formation_data;
    const int32_t* slot = spread_formation_data[0];     // 3,000 ft to the leader's left
    int32_t point[3], steer[3];

    // The slot turns with the leader, not with the wingman; it steers 12 s of the leader's
    // travel ahead of it.
    EXPECT_EQ(get_wingman_station(wing, point), wingman_station_slot);
    EXPECT_NEAR(point[0], sea + slot[0], 2);
    EXPECT_NEAR(point[1], sea + slot[1], 2);
    EXPECT_NEAR(point[2], high + slot[2], 2);
    EXPECT_EQ(get_wingman_steering_point(wing, point, steer), 1);
    EXPECT_NEAR(steer[0], point[0], 2);
    EXPECT_NEAR(steer[1], point[1] + 12 * 100000, 2);
    EXPECT_EQ(steer[2], point[2]);
    // One unit off the slot is enough for the function to return 0 and hand the point back without
    // the lead.
    int32_t elsewhere[3] = {point[0] + 1, point[1], point[2]};
    EXPECT_EQ(get_wingman_steering_point(wing, elsewhere, steer), 0) << "a point that is not the slot";
    EXPECT_EQ(steer[0], elsewhere[0]);

    // Breaking right: along its own heading (right is south) and level despite the bank.
    wingman_breaking_direction[0] = 1;
    wingman_stop_breaking_time[0] = game_clock_time + 2000;
    const int32_t* out = break_right_formation_data[0];
    EXPECT_EQ(get_wingman_station(wing, point), wingman_station_break);
    EXPECT_NEAR(point[0], sea + out[1], 2);
    EXPECT_NEAR(point[1], sea - out[0], 2);
    // Height is compared exactly: if the 60 degree bank were applied, the sideways offset would
    // tilt into height.
    EXPECT_EQ(point[2], high + out[2]);
    EXPECT_EQ(get_wingman_steering_point(wing, point, steer), 0);

    // The break is still running here, so this shows that without the formation flag there is no
    // station at all, not even a break position.
    wing->flags &= ~drone_flag_keep_formation;
    EXPECT_EQ(get_wingman_station(wing, point), wingman_station_none);
    // The break state and the formation pointer are globals that outlive the test, so they are set
    // back for whatever runs next.
    wingman_stop_breaking_time[0] = 0;
    wingman_breaking_direction[0] = 4;
    current_formation_ptr = &follow_me_formation_data;
}

TEST_F(air_drone, a_cap_with_no_delay_shuttles_for_5_hours_then_goes_on)
{
    drone_record* d = drone(fighter, sea, sea, high,
                            {{1, sea, sea, high, 100000}, {waypoint_cap_start, sea, sea + mile, high, 100000},
                             {1, sea + mile, sea + mile, high, 100000}, {1, sea + 2 * mile, sea, high, 100000}});
    waypoint_record* cap = d->first_waypoint->next;
    waypoint_record* far = cap->next;
    d->current_waypoint = cap;
    game_clock_time = 1000;
    inc_planes_waypoint(d);
    // The patrol's end is fixed when the first leg begins: 5 hours * 3,600 seconds * 200 ticks is
    // 3,600,000, added to the clock at 1000. Until then each call swaps between the two ends of
    // the leg.
    EXPECT_EQ(d->cap_end_time, 1000 + 3600000);
    EXPECT_EQ(d->current_waypoint, far);
    inc_planes_waypoint(d);
    EXPECT_EQ(d->current_waypoint, cap) << "back to the start of the leg";
    inc_planes_waypoint(d);
    EXPECT_EQ(d->current_waypoint, far);
    // The clock stands exactly on the end time, which already counts as over. The end time itself
    // is kept, not cleared.
    game_clock_time = 1000 + 3600000;
    inc_planes_waypoint(d);
    EXPECT_EQ(d->current_waypoint, far->next) << "the patrol is over";
    EXPECT_EQ(d->cap_end_time, 1000 + 3600000);
}

TEST_F(air_drone, an_airborne_route_loops_to_its_first_cap_start_or_its_first_waypoint)
{
    for (int32_t with_cap : {1, 0}) {
        drone_record* d = drone(fighter, sea, sea, high,
                                {{1, sea, sea, high, 100000}, {with_cap ? waypoint_cap_start : 1, sea, sea + mile, high, 100000},
                                 {1, sea + mile, sea + mile, high, 100000}});
        // The aircraft starts on the last waypoint, so the step has no next one to take and must
        // choose where to loop back to: the CAP start if the route has one, otherwise the first
        // waypoint.
        d->current_waypoint = d->first_waypoint->next->next;
        d->previous_waypoint = nullptr;
        inc_planes_waypoint(d);
        EXPECT_EQ(d->current_waypoint, with_cap ? d->first_waypoint->next : d->first_waypoint) << with_cap;
    }
    // A ground end point stops it where it stands.
    drone_record* g = drone(fighter, flat_x, flat_y, 2000, {{1, flat_x, flat_y - mile, high, 100000}, {7, flat_x, flat_y, 0, 8640}});
    g->speed = 5000;
    inc_planes_waypoint(g);
    EXPECT_EQ(g->speed, 0);
    // The aircraft stops, keeps its last waypoint and is set at -offset(g), its own resting
    // height, instead of the waypoint's height of 0.
    EXPECT_EQ(g->position.z, -offset(g));
    EXPECT_EQ(g->current_waypoint, g->first_waypoint->next);
}

TEST_F(air_drone, a_carrier_approach_45_degrees_off_the_carriers_heading_goes_back_to_pre_approach)
{
    // One heading on each side of the 45 degree limit, with the carrier on heading 0: 50 must send
    // the aircraft back and 20 must let it carry on.
    for (int32_t degrees : {50, 20}) {
        drone_record* carrier = drone(ship, sea, sea + 4 * mile, 0, {{1, sea, sea, 0, 0}}, 7);
        carrier->heading = 0;
        drone_record* d = drone(wingman_type, sea, sea, 1500 * ft,
                                {{1, sea, sea - 8 * mile, high, 100000}, {waypoint_carrier_pre_approach, sea, sea - 4 * mile, high, 100000},
                                 {waypoint_carrier_approach, sea, sea + 2 * mile, 1500 * ft, 100000},
                                 {waypoint_carrier_landing, sea, sea + 4 * mile, 65 * ft, 60000}});
        for (waypoint_record* w = d->first_waypoint->next; w; w = w->next)
            w->carrier = carrier;
        // The approach point is 2 miles ahead, 2,703,360 units or about 27 seconds at this speed,
        // so a single update cannot change the waypoint by reaching it.
        d->current_waypoint = d->first_waypoint->next->next;
        d->speed = 100000;
        d->heading = static_cast<uint32_t>(degrees * deg);
        set_orientation(d);
        d->flight_mode = flight_mode_normal;
        update_air_drone(d);
        EXPECT_EQ(d->current_waypoint, degrees >= 45 ? d->first_waypoint->next : d->first_waypoint->next->next) << degrees;
    }
}

TEST_F(air_drone, the_fatal_texts)
{
    drone_record* tank = drone(ship, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + mile, high, 100000}});
    tank->speed = 100000;
    // EXPECT_EXIT runs the call in a child process and matches its error output as a regular
    // expression, hence the escaped question mark and brackets. The exit does not end the test
    // run.
    EXPECT_EXIT(update_air_drone(tank), testing::ExitedWithCode(255),
                "Drone isn't an aircraft in update_air_drone, what're you doing, flying tanks or something\\?\n Actually "
                "it's a .*\\(130\\)");

    drone_record* d = drone(wingman_type, sea, sea, high, {{1, sea, sea, high, 100000}, {1, sea, sea + mile, high, 100000}});
    EXPECT_EXIT(return_to_carrier_pre_approach(d), testing::ExitedWithCode(255), "No carrier pre-approach waypoint found\\.");
    // The earlier call ran in a child, so d is unchanged here. Without any first waypoint the
    // message differs from that for a route that merely has no pre-approach point.
    d->first_waypoint = nullptr;
    EXPECT_EXIT(return_to_carrier_pre_approach(d), testing::ExitedWithCode(255),
                "Fault in aircraft carrier landing approach waypoints\\.");
}

TEST_F(air_drone, swing_wings_sweep_by_mach_number)
{
    // Each Mach number stands for one of the three sweep positions. Mach 0.8 at sea level is 0.8 *
    // 1116.4 * 256 = 228,638 units a second.
    struct {
        double mach;
        int32_t position;
    } cases[] = {{0.5, 0}, {0.8, 1}, {0.95, 2}};
    for (const auto& c : cases) {
        drone_record* d = drone(1066, sea, sea, 0, {{1, sea, sea, high, 100000}, {1, sea, sea + mile, high, 100000}}, 1);
        // At sea level the speed of sound is 1116.4 ft/s.
        d->speed = static_cast<int32_t>(c.mach * 1116.4 * 256);
        // Height must be 0 because the speed was worked out from the sea-level speed of sound,
        // which falls as the aircraft climbs and would change the Mach number.
        d->position.z = 0;
        // The check has to come before the update, which ends the process for a drone that is not
        // an aircraft. Skipping leaves the whole test, not just this case.
        if (get_drone_header_aircraft_type(1066) == 6)
            GTEST_SKIP() << "1066 is not an aircraft here";
        update_air_drone(d);
        EXPECT_EQ(d->wing_position, c.position) << c.mach;
    }
}

} // namespace
