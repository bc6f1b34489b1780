// tests/source/drone/ground_test.cpp
#include "source/drone/ground.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/formation.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/ground_objects.h"

using namespace skarn;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// A point on the island's flat land.
constexpr int32_t land_x = 30 << 22 | 4 << 18;
// Cell 31, at 1 << 22 units a cell, plus 4 << 18, which is a quarter of a cell. The bridge test
// builds its coordinates the same way.
constexpr int32_t land_y = 31 << 22 | 4 << 18;
// Speeds run at 432 units to the knot, so 30 x 432 = 12960. With 256 units to the foot this is
// also close to the distance covered in one second.
constexpr int32_t knots_30 = 12960;
// A twentieth of a second as a 31-bit fraction. A rate per second times this, shifted right by 31,
// is the change in one step.
constexpr int32_t twentieth = 0x7FFFFFFF / 20;

// Size of the shorter turn between two headings, where a full circle is 2^32. The unsigned
// subtraction wraps and the signed cast then picks the short way round: 0x10 and 0xFFFFFFF0 differ
// by 0x20, not by nearly a whole circle.
int32_t turned(uint32_t a, uint32_t b)
{
    return std::abs(static_cast<int32_t>(a - b));
}

// Fixture with the island loaded, a four-place formation and a step of a twentieth of a second.
// Tests build a task and its route first, then call initialise_drones and
// set_drone_starting_speed, and only then step the updates.
struct ground : testing::Test {
    visual_initialisation_record record{};
    formation_record line{};

    void SetUp() override
    {
        test_support::load_island(&record);
        // Four places in single file 200 ft apart, place 0 being the leader's own. A drone picks
        // this formation with formation_type 1.
        line.count = 4;
        for (int32_t i = 0; i < 4; i++)
            line.members[i] = {0, -200 * 256 * i, 0, 0};
        formations[1] = &line;
        delta_time = twentieth;
    }

    // Makes a new type-of-task and drone pair for one route. The class is set by hand straight
    // after creation, so that it is in place before initialise_drones runs.
    drone_record* vehicle(int32_t task_type, int32_t cls, std::initializer_list<test_support::route_point> route)
    {
        drone_record* d = make_drone(make_task(1, task_type));
        d->drone_class = cls;
        add_route(d, route);
        return d;
    }
};

TEST_F(ground, a_lone_leader_brakes_75_ft_before_a_right_angle_and_speeds_up_on_the_new_leg)
{
    // Two 400 ft legs along x and then y, so the turn at the second waypoint is exactly 90
    // degrees.
    drone_record* d = vehicle(1, 3, {{1, land_x, land_y, 0, knots_30},
                                     {2, land_x + 400 * 256, land_y, 0, knots_30},
                                     {2, land_x + 400 * 256, land_y + 400 * 256, 0, knots_30}});
    initialise_drones();
    set_drone_starting_speed(d);
    ASSERT_EQ(d->speed, knots_30);
    waypoint_record* corner = d->current_waypoint;
    // Stays -1 until the first step that loses speed, so only the start of the braking is
    // recorded.
    int32_t braking_at = -1;
    int32_t lowest = d->speed;
    int32_t sped_up_after = 0;
    uint32_t heading = d->heading;
    for (int32_t step = 0; step < 400; step++) {
        int32_t before = d->speed;
        int32_t distance = d->distance_to_waypoint;
        uint32_t heading_before = d->heading;
        update_ground_drone(d);
        // The heading may change by 45 degrees a second at most: 0x20000000 is an eighth of a
        // circle, or 2.25 degrees in this step. The extra 1 allows for rounding.
        EXPECT_LE(turned(d->heading, heading), 0x20000000 / 20 + 1) << step;
        heading = d->heading;
        if (d->speed < before) {
            if (braking_at < 0)
                braking_at = distance;
            // Speed changes by 10 knots a second. For this step 4320 / 20 is just under 216
            // because the step is rounded down, and the shift leaves 215.
            EXPECT_EQ(before - d->speed, (4320LL * twentieth) >> 31) << step;
        }
        if (d->speed > before) {
            EXPECT_EQ(d->speed - before, (4320LL * twentieth) >> 31) << step;
            // Speed may rise only in a step that turned by less than the full rate, so the vehicle
            // has to be nearly lined up with the new leg before it accelerates.
            EXPECT_LT(turned(heading_before, d->heading), 0x20000000 / 20 - 1) << step;
            if (d->current_waypoint != corner)
                sped_up_after = 1;
        }
        lowest = std::min(lowest, d->speed);
    }
    // 3 ft per knot above the 5 kt corner speed: 25 x 768.
    EXPECT_LE(braking_at, 19200);
    // The distance is sampled before the step, and one step at 30 knots covers 12960 / 20 = 648
    // units. The first braking step can therefore start anywhere from 18552 to 19200.
    EXPECT_GT(braking_at, 19200 - knots_30 / 20 - 1);
    // The corner speed is 5 knots, 5 x 432 = 2160. One braking step of up to 216 may carry the
    // speed below it.
    EXPECT_GE(lowest, 2160 - 216);
    EXPECT_TRUE(sped_up_after);
}

TEST_F(ground, a_looping_task_circles_its_route_and_others_stop_on_their_last_waypoint)
{
    // Type 21 goes from the last waypoint back to the first; type 1 ends its run at the last one.
    for (int32_t type : {21, 1}) {
        destroy_all_tasks();
        drone_record* d = vehicle(type, 3, {{1, land_x, land_y, 0, knots_30},
                                            {2, land_x + 300 * 256, land_y, 0, knots_30},
                                            {2, land_x + 300 * 256, land_y + 300 * 256, 0, knots_30}});
        initialise_drones();
        set_drone_starting_speed(d);
        int32_t firsts = 0;
        waypoint_record* last = d->current_waypoint;
        for (int32_t step = 0; step < 20 * 300; step++) {
            update_ground_drone(d);
            // Counts arrivals, not steps: the waypoint must have just changed to the first one,
            // otherwise the whole leg towards it would be counted.
            if (d->current_waypoint != last && d->current_waypoint == d->first_waypoint)
                firsts++;
            last = d->current_waypoint;
        }
        if (type == 21) {
            EXPECT_GE(firsts, 3);
            EXPECT_GT(d->speed, 0);
        } else {
            EXPECT_EQ(firsts, 0);
            EXPECT_EQ(d->speed, 0);
            EXPECT_EQ(d->current_waypoint, d->first_waypoint->next->next);
            EXPECT_EQ(d->distance_to_waypoint, 0);
        }
    }
}

TEST_F(ground, formation_members_keep_their_velocity_while_the_leader_brakes_and_take_their_slots_at_the_corner)
{
    drone_record* d = vehicle(1, 3, {{1, land_x, land_y, 0, knots_30},
                                     {2, land_x + 400 * 256, land_y, 0, knots_30},
                                     {2, land_x + 400 * 256, land_y + 400 * 256, 0, knots_30}});
    // The leader and the three drones added below fill the four places of the fixture's formation.
    d->formation_type = 1;
    for (int32_t i = 0; i < 3; i++)
        create_simple_drone(d)->drone_class = 3;
    initialise_drones();
    set_drone_starting_speed(d);
    ASSERT_FALSE(d->flags & drone_flag_column);
    drone_record* first = d->first_member;
    int32_t velocity[2] = {first->velocity[0], first->velocity[1]};
    waypoint_record* corner = d->current_waypoint;
    int32_t braked = 0;
    // Ends with the step in which the leader takes its next waypoint, so the members are checked
    // below right after they receive their new slots.
    for (int32_t step = 0; step < 200 && d->current_waypoint == corner; step++) {
        int32_t before = d->speed;
        update_ground_drone(d);
        braked |= d->speed < before;
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
            EXPECT_EQ(m->speed, d->speed) << step;
        // The step that switches waypoint is left out, since the members' velocity is allowed to
        // change there. Before it, their speed field follows the leader's braking while the
        // velocity vector stays as it was.
        if (d->current_waypoint == corner) {
            EXPECT_EQ(first->velocity[0], velocity[0]) << step;
            EXPECT_EQ(first->velocity[1], velocity[1]) << step;
        }
    }
    ASSERT_NE(d->current_waypoint, corner);
    EXPECT_TRUE(braked);
    // Slots run against the list order: with a count of 4, the members listed first, second and
    // third take slots 3, 2 and 1.
    int32_t k = 0;
    for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m), k++) {
        int32_t point[3];
        get_drone_drive_to_point(d, 1, line.count - 1 - k, point);
        // The signed cast keeps a difference across north small. A member may be off the bearing
        // to its slot by one step's turn, 2.25 degrees.
        EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(m->heading - bearing(m->position.x, m->position.y,
                                                                                   point[0], point[1]))),
                    0.0, 0x20000000 / 20) << k;
        EXPECT_NEAR(m->distance_to_waypoint, distance_2d(m->position.x, m->position.y, point[0], point[1]), 2) << k;
    }
}

TEST_F(ground, wagons_follow_from_the_last_and_a_dying_one_holds_those_after_it)
{
    // Wagons are numbered in list order, which starts at the tail. With wagon 2 dying, wagon 3 and
    // the engine ahead of it go on while wagons 2 and 1 stand still; a dying engine holds the
    // whole train.
    struct {
        int32_t dying;          // -1 none, 0 the engine, k the k-th wagon (1-based)
        bool moved[4];          // engine, wagons 1..3
    } cases[] = {
        {-1, {true, true, true, true}},
        {2, {true, false, false, true}},
        {3, {true, false, false, false}},
        {0, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        destroy_all_tasks();
        drone_record* engine = vehicle(1, 8, {{1, land_x, land_y, 0, knots_30},
                                              {2, land_x, land_y + 2000 * 256, 0, knots_30}});
        engine->formation_type = 1;
        for (int32_t i = 0; i < 3; i++)
            create_simple_drone(engine)->drone_class = 8;
        initialise_drones();
        set_drone_starting_speed(engine);
        drone_record* all[4] = {engine};
        int32_t n = 1;
        for (drone_record* m = engine->first_member; m; m = get_next_simple_drone(m)) {
            // Wagons steer for the engine's waypoint, but the distance has to be measured from
            // where each one stands.
            m->current_waypoint = engine->current_waypoint;
            m->distance_to_waypoint = distance_2d(m->position.x, m->position.y, m->current_waypoint->x,
                                                  m->current_waypoint->y);
            all[n++] = m;
        }
        ASSERT_EQ(n, 4);
        if (c.dying >= 0)
            all[c.dying]->object.flags |= instance_destroyed;
        // The track runs along y alone, so a change in y is enough to tell that a drone moved.
        int32_t y[4];
        for (int32_t i = 0; i < 4; i++)
            y[i] = all[i]->position.y;
        for (int32_t step = 0; step < 20; step++)
            update_train(engine);
        for (int32_t i = 0; i < 4; i++)
            EXPECT_EQ(all[i]->position.y != y[i], c.moved[i]) << "dying " << c.dying << " drone " << i;
    }
}

// The speed given to the first waypoint, and whether the ship is then expected to go round again
// or to stop at the last waypoint.
struct ship_case {
    int32_t first_speed;
    bool circles;
};

TEST_F(ground, a_ship_circles_its_route_within_its_rows_limits_unless_its_first_waypoint_has_speed_0)
{
    initialise_drone_headers();
    constexpr int32_t sea = 100 << 20, leg = 3000 * 256;
    constexpr int32_t quarter = 0x7FFFFFFF / 4;
    const int32_t* row = water_drone_characteristics[1];
    for (ship_case c : {ship_case{8640, true}, ship_case{0, false}}) {
        destroy_all_tasks();
        drone_record* d = make_drone(make_task(1, 1), 130);
        // The class is not set by hand here; it comes with shape 130.
        ASSERT_EQ(d->drone_class, 7);
        add_route(d, {{1, sea, sea, 0, c.first_speed},
                      {2, sea + leg, sea, 0, 8640},
                      {2, sea + leg, sea + leg, 0, 8640},
                      {2, sea, sea + leg, 0, 8640}});
        initialise_drones();
        set_drone_starting_speed(d);
        // Replaces the fixture's step with a quarter of a second, so the loop below covers 40
        // minutes. One 3000 ft side at 20 knots takes 768000 / 8640, about 89 seconds.
        delta_time = quarter;
        int32_t firsts = 0;
        waypoint_record* last = d->current_waypoint;
        int32_t stopped_at[2] = {0, 0};
        for (int32_t step = 0; step < 4 * 60 * 40; step++) {
            uint32_t heading = d->heading;
            update_water_drone(d);
            // The first entry of the row is the turn rate per second, scaled to the step, with 1
            // for rounding.
            EXPECT_LE(std::abs(static_cast<int32_t>(d->heading - heading)),
                      static_cast<int32_t>((static_cast<int64_t>(row[0]) * quarter) >> 31) + 1)
                << step;
            EXPECT_GE(d->speed, 0);
            EXPECT_LE(d->speed, row[4] / 2);
            EXPECT_EQ(d->roll, 0u);
            EXPECT_EQ(d->pitch, 0u);
            if (d->current_waypoint != last && d->current_waypoint == d->first_waypoint)
                firsts++;
            last = d->current_waypoint;
            // Keeps the place of the first stop only. Zero can mean "not stopped yet" because the
            // route lies far from x = 0. The checks after the loop compare it with the final
            // position to show that a stopped ship does not drift.
            if (d->speed == 0 && !stopped_at[0]) {
                stopped_at[0] = d->position.x;
                stopped_at[1] = d->position.y;
            }
        }
        if (c.circles) {
            EXPECT_GE(firsts, 2);
            EXPECT_GT(d->speed, 0);
        } else {
            EXPECT_EQ(firsts, 0);
            EXPECT_EQ(d->speed, 0);
            EXPECT_EQ(d->current_waypoint, d->first_waypoint->next->next->next);
            EXPECT_EQ(d->position.x, stopped_at[0]);
            EXPECT_EQ(d->position.y, stopped_at[1]);
            EXPECT_LT(distance_2d(d->position.x, d->position.y, sea, sea + leg), 4320);
        }
    }
}

TEST_F(ground, a_ship_that_is_no_ship_is_fatal_with_its_shape)
{
    initialise_drone_headers();
    // The block runs in a child process. Reaching the exit with code 0 would mean that the update
    // returned, and the test then fails because 255 is expected. The pattern accepts any name for
    // the shape but insists on the number 68.
    EXPECT_EXIT(
        {
            drone_record* d = make_drone(make_task(1, 1), 68);
            d->drone_class = 7;
            add_route(d, {{1, land_x, land_y, 0, 4320}, {2, land_x + 100000, land_y, 0, 4320}});
            d->current_waypoint = d->first_waypoint->next;
            d->speed = 4320;
            update_water_drone(d);
            std::exit(0);
        },
        testing::ExitedWithCode(255),
        "Drone isn't a ship in update_water_drone, what're you doing, drowning tanks or something\\? Actually it's "
        "a [^(]*\\(68\\)");
}

TEST_F(ground, a_destroyed_bridge_near_the_next_raised_waypoint_stops_the_whole_task_and_an_intact_one_does_not)
{
    const datagen::ground_object& b = datagen::island_ground_objects[datagen::island_bridge_index];
    ASSERT_EQ(b.shape, 215);
    int32_t bx = (b.sx << 22) + b.x * 256, by = (b.sy << 22) + b.y * 256;
    vec3d at = {bx, by, 0};
    ground_object_entry* bridge = locate_ground_object(&at);
    ASSERT_TRUE(bridge);
    // The destroyed case comes first, so the second pass clears the flag again and leaves the
    // bridge intact.
    for (bool destroyed : {true, false}) {
        destroy_all_tasks();
        uint16_t flags = ground_object_flags(bridge);
        set_ground_object_field(bridge, ground_object_flags_field,
                                destroyed ? flags | ground_object_destroyed : flags & ~ground_object_destroyed);
        task_record* task = make_task(1, 1);
        drone_record* drones[2];
        for (int32_t i = 0; i < 2; i++) {
            drones[i] = make_drone(task);
            drones[i]->drone_class = 3;
            // The third waypoint, 100 ft beyond the bridge, is the only one with a height, 256
            // units or 1 ft. The second drone starts 20000 units, about 78 ft, behind the first.
            add_route(drones[i], {{1, bx - 600 * 256 - i * 20000, by, 0, knots_30},
                                  {2, bx - 300 * 256, by, 0, knots_30},
                                  {2, bx + 100 * 256, by, 256, knots_30},
                                  {2, bx + 500 * 256, by, 0, knots_30}});
        }
        initialise_drones();
        for (drone_record* d : drones)
            set_drone_starting_speed(d);
        waypoint_record* raised = drones[0]->first_waypoint->next->next;
        // Only the first drone is updated, for 60 seconds. Whatever happens to the second one's
        // speed is therefore done by the first one's update on behalf of the task.
        for (int32_t step = 0; step < 20 * 60; step++)
            update_ground_drone(drones[0]);
        if (destroyed) {
            // The drone has passed the waypoint before the bridge and taken the raised one as its
            // next, but stands within 4 ft of the former.
            EXPECT_EQ(drones[0]->current_waypoint, raised);
            for (drone_record* d : drones) {
                EXPECT_EQ(d->speed, 0);
                EXPECT_TRUE(d->flags & drone_flag_start_speed) << "stopped for good";
            }
            EXPECT_LT(distance_2d(drones[0]->position.x, drones[0]->position.y, bx - 300 * 256, by), 256 * 4);
        } else {
            // The waypoint before the raised one is the place where the destroyed case halts, so
            // the drone must have left it behind.
            EXPECT_NE(drones[0]->current_waypoint, raised->previous);
            EXPECT_GT(drones[0]->position.x, bx);
            EXPECT_GT(drones[1]->speed, 0);
        }
    }
}

} // namespace
