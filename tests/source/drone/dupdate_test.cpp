// tests/source/drone/dupdate_test.cpp
#include "source/drone/dupdate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/features.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// A point on the island's flat land, west of the road's sector.
constexpr int32_t land_x = 30 << 22 | 4 << 18;
// Sixteen steps of 1 << 18 make one 1 << 22 square, so both land coordinates lie a quarter of the
// way into their square: 4 of 16 steps.
constexpr int32_t land_y = 31 << 22 | 4 << 18;

// Counts in steps of 1 << 18 from the corner of the road's square, and takes halves: road_y(7.5)
// is (30 << 22) + 1966080.
int32_t road_x(double step) { return (31 << 22) + static_cast<int32_t>(step * (1 << 18)); }
int32_t road_y(double step) { return (30 << 22) + static_cast<int32_t>(step * (1 << 18)); }

// Matches whole names over everything logged since the last clear_call_log, so a test has to clear
// the log just before the step it wants to count.
int32_t calls(const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        if (std::strcmp(call_log_entry(i), name) == 0)
            n++;
    return n;
}

// Loads the island for each test and enters one known formation as type 1. The global table then
// points into the fixture itself, so formations[1] is good only while the current test runs.
struct placement : testing::Test {
    visual_initialisation_record record{};
    formation_record diamond{};

    void SetUp() override
    {
        test_support::load_island(&record);
        // Leader ahead, three members 400 right, 400 left and 800 behind.
        diamond.count = 4;
        // Offsets are in the leader's own frame, dx to the right and dy ahead, with 256 units to
        // the foot. Entry 0 belongs to the leader and stays at zero.
        diamond.members[0] = {0, 0, 0, 0};
        diamond.members[1] = {400 * 256, -400 * 256, 0, 0};
        diamond.members[2] = {-400 * 256, -400 * 256, 0, 0};
        // The one entry with a height of its own: dz 512 lets the height check tell this slot from
        // the other two.
        diamond.members[3] = {0, -800 * 256, 512, 0};
        formations[1] = &diamond;
    }

    // Gives every drone a task of its own, so two calls in one test make two independent routes.
    // Nothing is placed yet: position, heading and speed are read only after initialise_drones.
    drone_record* drone_with_route(int32_t task_type, int32_t cls, int32_t shape,
                                   std::initializer_list<test_support::route_point> route)
    {
        drone_record* d = make_drone(make_task(1, task_type), shape);
        d->drone_class = cls;
        add_route(d, route);
        return d;
    }

    drone_record* drone_with_route(int32_t task_type, int32_t cls, std::initializer_list<test_support::route_point> route)
    {
        return drone_with_route(task_type, cls, 0, route);
    }

    // A leader of formation 1 with three members of the class.
    drone_record* formation_leader(int32_t task_type, int32_t cls, std::initializer_list<test_support::route_point> route)
    {
        // The leader plus three members fill the four entries of the diamond. Members are reached
        // through first_member and get_next_simple_drone, and that chain runs against the table:
        // its first drone takes entry 3, its last takes entry 1.
        drone_record* d = drone_with_route(task_type, cls, route);
        d->formation_type = 1;
        for (int32_t i = 0; i < 3; i++)
            create_simple_drone(d)->drone_class = cls;
        return d;
    }
};

// Every EXPECT_EXIT body runs in a child process, so its tasks and drones never reach the next
// case. The exit(0) at the end of a body is the failure path: it is reached only if the fault did
// not stop the program, and then the code is not 255.
TEST_F(placement, each_route_fault_stops_with_its_text)
{
    struct {
        // Start numbers count from 0, so start 2 on a two-waypoint route asks for a third one. A
        // single waypoint with start 0 exists but has no second one to face.
        int32_t waypoints, start;
        const char* text;
    } cases[] = {
        {2, 2, "Drone does not have enough waypoints for start waypoint number"},
        {0, 0, "Must have at least 1 waypoint! Task id = [0-9]+, command_drone_id = 7"},
        {1, 0, "Must have at least 2 waypoints! Task id = [0-9]+, command_drone_id = 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                drone_record* d = make_drone(make_task(1, 1));
                d->command_drone_id_number = 7;
                for (int32_t i = 0; i < c.waypoints; i++)
                    add_route(d, {{waypoint_turning, land_x + i * 4096, land_y, 0, 100}});
                d->start_waypoint = static_cast<uint16_t>(c.start);
                initialise_drones();
                std::exit(0);
            },
            testing::ExitedWithCode(255), c.text)
            << c.text;
    }
    // A start on the last waypoint of a one-waypoint route has no predecessor to face from.
    EXPECT_EXIT(
        {
            drone_record* d = make_drone(make_task(1, 1));
            d->command_drone_id_number = 7;
            add_route(d, {{waypoint_turning, land_x, land_y, 0, 100}});
            d->start_waypoint = 1;
            d->current_waypoint = d->first_waypoint;
            set_drone_start_position(d);
            std::exit(0);
        },
        testing::ExitedWithCode(255),
        "Must have at least 2 waypoints! Invalid Start waypoint, Task id = [0-9]+, command_drone_id = 7");
}

// Both drones start on waypoint 1, the last of two. The open route has nothing ahead, so its
// heading continues the line from the first waypoint, from the deltas (100000, 30000), and it
// stands still with no distance to go. Task type 21 loops: its next waypoint is the first, so the
// deltas change sign and the drone faces the opposite way.
TEST_F(placement, the_last_waypoint_faces_away_from_its_predecessor_and_a_loop_faces_its_first)
{
    int32_t ax = land_x, ay = land_y, bx = land_x + 100000, by = land_y + 30000;
    drone_record* open = drone_with_route(1, 3, {{1, ax, ay, 0, 500}, {2, bx, by, 0, 600}});
    open->start_waypoint = 1;
    drone_record* loop = drone_with_route(21, 3, {{1, ax, ay, 0, 500}, {2, bx, by, 0, 600}});
    loop->start_waypoint = 1;
    initialise_drones();
    EXPECT_EQ(open->position.x, bx);
    EXPECT_EQ(open->position.y, by);
    EXPECT_EQ(open->heading, iarctan360f(bx - ax, by - ay));
    EXPECT_EQ(open->speed, 0);
    EXPECT_EQ(open->distance_to_waypoint, 0);
    EXPECT_EQ(loop->position.x, bx);
    EXPECT_EQ(loop->heading, iarctan360f(ax - bx, ay - by));
    EXPECT_EQ(loop->current_waypoint, loop->first_waypoint);
}

TEST_F(placement, aircraft_are_raised_to_the_terrain_and_others_stand_on_it)
{
    // Hill positions are stored in terrain posts; the shift turns them into world units. The top
    // must be above 1000 ft, so that a route height of 0 is deep inside the hill.
    const datagen::hill& top = datagen::island_hills[0];
    int32_t x = top.x << terrain_post_shift, y = top.y << terrain_post_shift;
    int32_t ground = get_terrain_elevation(x, y);
    ASSERT_GT(ground, 1000 * 256);
    // The wheels stand on the ground: the origin is the vertical offset (negative) above it.
    initialise_drone_headers();
    // All four drones below use shape 34, so this one lift fits each expected height.
    int32_t lift = -get_drone_vertical_offset(34);
    ASSERT_GT(lift, 0);
    // A class 2 route at height 0 comes up to the ground plus the lift, and a class 1 route 9000
    // above the ground keeps its 9000 and gets the lift on top. Classes 3 and 7 ignore the route's
    // height and are put at the bare ground height.
    struct {
        int32_t cls, z, expected;
    } cases[] = {
        {2, 0, ground + lift}, {1, ground + 9000, ground + 9000 + lift}, {3, ground + 9000, ground}, {7, 0, ground},
    };
    // Kept in the order of the cases, because one initialise_drones call places all four and the
    // results are then matched by index.
    std::vector<drone_record*> drones;
    for (const auto& c : cases)
        drones.push_back(drone_with_route(1, c.cls, 34, {{1, x, y, c.z, 500}, {2, x + 100000, y, c.z, 500}}));
    initialise_drones();
    for (size_t i = 0; i < drones.size(); i++)
        EXPECT_EQ(drones[i]->position.z, cases[i].expected) << "class " << cases[i].cls;
}

TEST_F(placement, formation_members_stand_at_the_turned_offsets_from_the_last_entry_first)
{
    int32_t ax = land_x, ay = land_y, bx = land_x + 300000, by = land_y + 200000;
    drone_record* d = formation_leader(1, 4, {{1, ax, ay, 0, 700}, {2, bx, by, 0, 700}});
    initialise_drones();
    uint32_t h = iarctan360f(bx - ax, by - ay);
    ASSERT_EQ(d->heading, h);
    // The tables return fractions scaled by 2^31. Headings run clockwise from north, so an offset
    // turns as x = dx cos + dy sin, y = dy cos - dx sin. Facing east, with sin 1 and cos 0, the
    // slot 400 right and 400 behind lands 400 west and 400 south.
    double s = table_sine(h) / 2147483648.0, c = table_cosine(h) / 2147483648.0;
    int32_t k = 0;
    for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m), k++) {
        // With a count of 4, member 0 reads entry 3, member 1 entry 2 and member 2 entry 1. Entry
        // 0 is never reached here.
        const formation_member& e = diamond.members[diamond.count - 1 - k];
        double wx = ax + e.dx * c + e.dy * s, wy = ay + e.dy * c - e.dx * s;
        EXPECT_NEAR(m->position.x, wx, 1.0) << k;
        EXPECT_NEAR(m->position.y, wy, 1.0) << k;
        // The route lies at height 0, so the slot's own dz is the whole expected height: 512 for
        // the first member and 0 for the others.
        EXPECT_EQ(m->position.z, e.dz) << k;
        // Aimed at the same slot at the next waypoint: the slot keeps its distance from the leader.
        EXPECT_NEAR(m->heading, h, 1u << 16) << k;
        // Checks the distance as a square, which needs a wide tolerance: for the slot 204800 units
        // behind, an error of 1 unit moves the square by about 409600, and 819200 is allowed.
        double dx = m->position.x - ax, dy = m->position.y - ay;
        EXPECT_NEAR(dx * dx + dy * dy, double(e.dx) * e.dx + double(e.dy) * e.dy, 4.0 * 400 * 256 * 2);
    }
    EXPECT_EQ(k, 3);
}

// Soldiers take their slots in the same reversed order as other members, so the team index runs 3,
// 2, 1 along the chain. The fast death flag depends on the leader's class alone: set for all three
// under class 5, for none under class 9.
TEST_F(placement, soldiers_keep_their_formation_slots_and_those_of_a_class_5_leader_fall_at_once)
{
    for (int32_t leader_class : {9, 5}) {
        drone_record* d = drone_with_route(1, leader_class, {{1, land_x, land_y, 0, 700}, {2, land_x, land_y + 90000, 0, 700}});
        set_drone_formation_type(d, 90);     // four soldiers
        // Written again after the formation call, so the class under test holds whatever that call
        // leaves in the leader.
        d->drone_class = leader_class;
        initialise_drones();
        int32_t k = 0;
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m), k++) {
            const human_record* h = get_human_record(m);
            ASSERT_NE(h, nullptr) << k;
            EXPECT_EQ(h->flags & human_team_index_mask, static_cast<uint32_t>(3 - k)) << k;
            EXPECT_EQ(bool(h->flags & human_flag_fast_death), leader_class == 5) << k;
        }
        EXPECT_EQ(k, 3);
        // Takes the leader away before the next round, where initialise_drones goes over the
        // existing drones again.
        destroy_drone(d, 0);
    }
}

// Both the seeds and their order matter here: each drone uses two steps of the one shared
// generator, so the first drone in the task list gets steps 1 and 2 and the next one steps 3 and
// 4.
TEST_F(placement, seeds_are_two_steps_of_the_shared_generator_and_start_ticks_the_delays)
{
    drone_record* a = drone_with_route(1, 3, {{1, land_x, land_y, 0, 500}, {2, land_x + 9000, land_y, 0, 500}});
    drone_record* b = drone_with_route(1, 3, {{1, land_x, land_y, 0, 500}, {2, land_x + 9000, land_y, 0, 500}});
    a->first_waypoint->delay_time = 4000;
    b->first_waypoint->delay_time = 17;
    random_number_seed = 99;
    initialise_drones();
    uint32_t r = 99;
    // Holds r by reference, so the sequence runs on from drone to drone. Bits 16 to 30 of the
    // first step stay in place and those of the second fill bits 0 to 14; bits 15 and 31 stay
    // clear, so a seed is never negative. From 99 the first step is 0x6FB08460, which gives the
    // upper part 0x6FB00000.
    auto next_seed = [&r] {
        uint32_t first = r = r * 1103515245u + 12345u;
        uint32_t second = r = r * 1103515245u + 12345u;
        return static_cast<int32_t>((first & 0x7FFF0000u) | ((second >> 16) & 0x7FFFu));
    };
    // The tasks are listed newest first.
    drone_record* order[2] = {get_task_drone(get_first_task()), get_task_drone(get_next_task(get_first_task()))};
    for (drone_record* d : order)
        EXPECT_EQ(d->random_seed, next_seed());
    EXPECT_EQ(a->start_time, 4000);
    EXPECT_EQ(b->start_time, 17);
}

// The start speed flag means that the start speed has been dealt with. Types 10, 11, 16 and 20
// have it right after placement and never reach the ground law. Types 1 and 8 get it in the
// updates, together with the first waypoint's speed of 500.
TEST_F(placement, never_moving_types_get_no_start_speed_and_other_types_do)
{
    for (int32_t type : {10, 11, 16, 20, 1, 8}) {
        destroy_all_tasks();
        clear_call_log();
        drone_record* d =
            drone_with_route(type, 3, {{1, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
        initialise_drones();
        int32_t still = type == 10 || type == 11 || type == 16 || type == 20;
        EXPECT_EQ(d->speed, 0) << type;
        EXPECT_EQ((d->flags & drone_flag_start_speed) != 0, still) << type;
        game_clock_time = 0;
        update_drones();
        update_drones();
        EXPECT_EQ(calls("update_ground_drone"), still ? 0 : 2) << type;
        EXPECT_EQ(d->speed, still ? 0 : 500) << type;
        EXPECT_EQ((d->flags & drone_flag_start_speed) != 0, 1) << type;
        EXPECT_EQ(d->position.x, land_x) << type;
    }
}

// Both routes begin on a waypoint of type 4 and differ only in the task type. Type 8 keeps that
// waypoint as its current one and is not en route, while type 1 already heads for the second.
TEST_F(placement, a_tank_formation_starting_at_a_target_goes_back_to_it)
{
    drone_record* d = drone_with_route(8, 3, {{4, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
    drone_record* e = drone_with_route(1, 3, {{4, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
    initialise_drones();
    EXPECT_EQ(d->current_waypoint, d->first_waypoint);
    EXPECT_FALSE(d->flags & drone_flag_en_route);
    EXPECT_EQ(e->current_waypoint, e->first_waypoint->next);
}

// Checks every law for each class, not just the expected one, so a drone that is run by two laws
// fails too. Class 3 appears twice: the task's battle cell moves it from the ground law to the
// battle cell law.
TEST_F(placement, the_dispatch_runs_each_class_by_its_law)
{
    struct {
        int32_t cls;
        int32_t cell;
        const char* law;
    } cases[] = {
        {1, 0, "update_air_drone"},    {2, 0, "update_air_drone"}, {3, 0, "update_ground_drone"},
        {4, 0, "update_ground_drone"}, {3, 5, "update_battle_cell_drone"}, {7, 0, "update_water_drone"},
        {8, 0, "update_train"},        {9, 0, "update_human"},
    };
    const char* laws[] = {"update_air_drone", "update_ground_drone", "update_battle_cell_drone",
                          "update_water_drone", "update_train", "update_human"};
    for (const auto& c : cases) {
        destroy_all_tasks();
        drone_record* d = drone_with_route(1, c.cls, {{1, land_x, land_y, 900, 500}, {2, land_x + 90000, land_y, 900, 500}});
        set_task_battle_cell(d->task, c.cell);
        initialise_drones();
        clear_call_log();
        update_drones();
        for (const char* law : laws)
            EXPECT_EQ(calls(law), std::strcmp(law, c.law) == 0 ? 1 : 0) << c.cls << " " << law;
    }
    // These classes are accepted by the dispatch but reach none of the six laws. Class 10, below,
    // ends the program instead.
    for (int32_t cls : {0, 5, 6}) {
        destroy_all_tasks();
        drone_with_route(1, cls, {{1, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
        initialise_drones();
        clear_call_log();
        update_drones();
        for (const char* law : laws)
            EXPECT_EQ(calls(law), 0) << cls << " " << law;
    }
    EXPECT_EXIT(
        {
            destroy_all_tasks();
            drone_with_route(1, 10, {{1, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
            initialise_drones();
            update_drones();
            std::exit(0);
        },
        testing::ExitedWithCode(255), "Drone has illegal class");
}

// A class 7 drone would normally go to the water law. Here the shape is changed after placement,
// and the carrier branch must take the drone before both the water law and the step that sets the
// start speed flag.
TEST_F(placement, the_carrier_shape_goes_only_to_the_carrier_control)
{
    drone_record* d = drone_with_route(1, 7, {{1, land_x, land_y, 0, 500}, {2, land_x + 90000, land_y, 0, 500}});
    initialise_drones();
    d->object.shape = 1250;
    carrier_contents.carrier = d;
    clear_call_log();
    update_drones();
    EXPECT_EQ(carrier_contents.initialised, 1);     // the deck came alive on its first step
    EXPECT_EQ(calls("update_water_drone"), 0);
    EXPECT_FALSE(d->flags & drone_flag_start_speed);
}

TEST_F(placement, who_may_move_destroyed_late_player_and_network_drones)
{
    // A driver of -1 is the computer, 0 the player and 1 a network player. The player's own drone
    // moves by itself only with driver -1 and the autopilot on. The clock stands at 10, so a start
    // at 50 is still to come. The two destroyed cases differ only in speed: 3000 stays in the map
    // and starts the fall, 0x10000000 leaves it and does not.
    struct {
        const char* what;
        int32_t destroyed, start, driver, player, autopilot, vx;
        int32_t moves, falls;
    } cases[] = {
        {"started", 0, 0, -1, 0, 0, 0, 1, 0},
        {"not yet started", 0, 50, -1, 0, 0, 0, 0, 0},
        {"network driven", 0, 0, 1, 0, 0, 0, 0, 0},
        {"player, autopilot off", 0, 0, -1, 1, 0, 0, 0, 0},
        {"player, autopilot on", 0, 0, -1, 1, 1, 0, 1, 0},
        {"player driving", 0, 0, 0, 1, 1, 0, 0, 0},
        {"destroyed in the map", 1, 0, -1, 0, 0, 3000, 0, 1},
        {"destroyed leaving the map", 1, 0, -1, 0, 0, 0x10000000, 0, 0},
    };
    for (const auto& c : cases) {
        destroy_all_tasks();
        drone_record* d =
            drone_with_route(1, 2, {{1, land_x, land_y, 900, 500}, {2, land_x + 90000, land_y, 900, 500}});
        d->first_waypoint->delay_time = c.start;
        initialise_drones();
        // Set after placement, so that initialise_drones has handled an intact drone in every
        // case.
        if (c.destroyed)
            d->object.flags |= instance_destroyed;
        d->driver = c.driver;
        user_drone = c.player ? d : nullptr;
        auto_pilot_enabled = c.autopilot;
        d->velocity[0] = c.vx;
        game_clock_time = 10;
        clear_call_log();
        update_drones();
        EXPECT_EQ(calls("update_air_drone"), c.moves) << c.what;
        // A falling aircraft is marked by its first step of the fall.
        EXPECT_EQ((d->flags & drone_flag_falling) != 0, c.falls != 0) << c.what;
    }
    // A global that points at a drone of this test, cleared so that it does not carry over to the
    // next one.
    user_drone = nullptr;
}

// The record is three values kept in the target: time, x and y. The time is the clock plus the
// mission time so far, 300 + 12000 = 12300. The prey has class 0, so no movement law acts on it.
TEST_F(placement, the_last_sighting_of_an_enemy_target_takes_the_mission_clock)
{
    drone_record* hunter = drone_with_route(1, 2, {{1, land_x, land_y, 900, 500}, {2, land_x + 90000, land_y, 900, 500}});
    drone_record* prey = make_drone(make_task(2, 1));
    prey->object.flags = (prey->object.flags & ~instance_side_mask) | (2u << instance_side_shift);
    prey->drone_class = 0;
    add_route(prey, {{1, land_x + 5000, land_y, 0, 0}, {2, land_x + 9000, land_y + 7, 0, 0}});
    initialise_drones();
    hunter->target = &prey->own_handle;
    game_clock_time = 300;
    total_mission_time = 12000;
    update_drones();
    EXPECT_EQ(prey->cloaking[0], 12300);
    EXPECT_EQ(prey->cloaking[1], prey->position.x);
    EXPECT_EQ(prey->cloaking[2], prey->position.y);
    // An allied target keeps its record.
    prey->object.flags = (prey->object.flags & ~instance_side_mask) | (1u << instance_side_shift);
    // A new sighting would write 12400, so the old 12300 proves that nothing was stored.
    game_clock_time = 400;
    update_drones();
    EXPECT_EQ(prey->cloaking[0], 12300);
}

TEST_F(placement, a_formation_on_the_road_goes_in_column_and_re_forms_after_it)
{
    // Tests the map before the drones: the second waypoint must be on the road and the third off
    // it, or the column checks would mean nothing.
    ASSERT_EQ(get_surface_type(road_x(6), road_y(7.5)), surface_road);
    ASSERT_NE(get_surface_type(road_x(6), road_y(13)), surface_road);
    drone_record* d = formation_leader(1, 3, {{1, road_x(2), road_y(7.5), 0, 800},
                                              {2, road_x(6), road_y(7.5), 0, 800},
                                              {2, road_x(6), road_y(13), 0, 800}});
    initialise_drones();
    ASSERT_TRUE(d->flags & drone_flag_column);
    // In column the slots are not used for steering. Each member shares the leader's waypoint and
    // aims at that very point from where it stands.
    for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m)) {
        EXPECT_EQ(m->current_waypoint, d->current_waypoint);
        EXPECT_EQ(m->desired_heading, iarctan360f(road_x(6) - m->position.x, road_y(7.5) - m->position.y));
    }
    // The leader reaches the end of the road and heads off it.
    d->position.x = road_x(6);
    d->position.y = road_y(7.5);
    // Put by hand at the state a drive to the second waypoint would leave: the third waypoint is
    // current, the heading is due north and 5.5 steps, or 1441792 units, remain.
    d->current_waypoint = d->current_waypoint->next;
    d->heading = iarctan360f(0, road_y(13) - road_y(7.5));
    d->distance_to_waypoint = road_y(13) - road_y(7.5);
    d->speed = 800;
    // Called directly, so only the change of formation happens and no movement blurs the
    // positions. It clears the column flag and puts the members straight into their slots at the
    // leader's speed.
    check_movement_type(d);
    EXPECT_FALSE(d->flags & drone_flag_column);
    int32_t k = 0;
    for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m), k++) {
        const formation_member& e = diamond.members[diamond.count - 1 - k];
        // Heading north: dx stays east, dy north.
        EXPECT_NEAR(m->position.x, d->position.x + e.dx, 1) << k;
        EXPECT_NEAR(m->position.y, d->position.y + e.dy, 1) << k;
        EXPECT_NEAR(m->heading, 0u, 1u << 20) << k;
        EXPECT_EQ(m->speed, 800) << k;
    }
}

} // namespace
