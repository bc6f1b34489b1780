// tests/source/drone/waypoint_test.cpp
#include "source/drone/waypoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/menus/gameflow.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
using test_support::add_carrier_waypoint;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// The shapes member is constructed before each test body and destroyed after it, so every test
// gets its own set for the drones it makes.
struct routes : testing::Test {
    test_support::drone_shapes shapes;
};

std::string letters_of(drone_record* d)
{
    // Waypoints without a letter appear as a dot, so the string keeps one character for each
    // waypoint and its positions match the route.
    std::string s;
    for (waypoint_record* w = d->first_waypoint; w; w = w->next)
        s += w->letter ? static_cast<char>(w->letter) : '.';
    return s;
}

int32_t route_length(drone_record* d)
{
    // Counts by walking the links, independently of the stored waypoint_count, so the tests can
    // compare the two.
    int32_t n = 0;
    for (waypoint_record* w = d->first_waypoint; w; w = w->next)
        n++;
    return n;
}

constexpr binary_angle degrees(int32_t d)
{
    // The product is formed in 64 bits because angles above 180 degrees do not fit a signed 32-bit
    // value; the cast then wraps it to a binary angle.
    return static_cast<binary_angle>(static_cast<int64_t>(d) * angle_per_degree);
}

// Where a point `distance` along the angle from (x, y) lies, with the table's sines.
void expect_along(const waypoint_record* w, int32_t x, int32_t y, int32_t distance, binary_angle a,
                  const char* what)
{
    // Sine goes with x and cosine with y, so angle 0 points along +y. A negative distance lies
    // behind the reference, as the approach points do. The tolerance of one unit allows for
    // rounding to whole coordinates.
    double ex = x + distance * (table_sine(a) / 2147483648.0);
    double ey = y + distance * (table_cosine(a) / 2147483648.0);
    EXPECT_NEAR(w->x, ex, 1.0) << what;
    EXPECT_NEAR(w->y, ey, 1.0) << what;
}

} // namespace

TEST(waypoint_pool, the_32001st_waypoint_is_fatal_and_a_freed_entry_is_taken_next)
{
    // A fresh pool hands out its entries in array order, so this both fills it and checks the
    // order.
    for (int32_t i = 0; i < max_waypoints; i++)
        ASSERT_EQ(allocate_waypoint(), &waypoint_data[i]);
    // The fatal call runs in a child process, so the pool here stays full. Freeing one entry then
    // leaves a single candidate for the next allocation.
    EXPECT_EXIT(allocate_waypoint(), testing::ExitedWithCode(255), "Allocate Waypoints - too many waypoints used");
    free_waypoint(&waypoint_data[31000]);
    EXPECT_EQ(allocate_waypoint(), &waypoint_data[31000]);
}

TEST_F(routes, append_stops_at_200_and_insert_goes_on)
{
    drone_record* d = make_drone(make_task(1, 1));
    // The first append to an empty route sets the route's head, the drone's current waypoint and
    // the global one, and makes the type a departure. Later ones become turning points.
    waypoint_record* first = append_waypoint(d);
    EXPECT_EQ(first->type, waypoint_departure);
    EXPECT_EQ(d->first_waypoint, first);
    EXPECT_EQ(d->current_waypoint, first);
    EXPECT_EQ(current_waypoint, first);
    // Set before the others are added, to show that each new waypoint takes the speed of the one
    // before it.
    first->speed = 500;
    waypoint_record* last = first;
    for (int32_t i = 1; i < max_route_waypoints; i++)
        last = append_waypoint(d);
    EXPECT_EQ(last->type, waypoint_turning);
    EXPECT_EQ(last->speed, 500);
    EXPECT_EQ(last->arrival_time, -1);
    // At the limit append returns the existing last waypoint, not null, so a caller that writes to
    // the result changes that waypoint.
    EXPECT_EQ(append_waypoint(d), last);
    EXPECT_EQ(route_length(d), 200);
    EXPECT_EQ(d->waypoint_count, 200);
    // The limit belongs to append alone: inserting raises both the walked length and the count to
    // 201.
    waypoint_record* inserted = insert_after_waypoint(first);
    EXPECT_EQ(route_length(d), 201);
    EXPECT_EQ(d->waypoint_count, 201);
    EXPECT_EQ(first->next, inserted);
    EXPECT_EQ(inserted->next->previous, inserted);
    EXPECT_EQ(inserted->speed, 500);
    EXPECT_EQ(inserted->drone, d);
}

TEST_F(routes, leg_times_follow_speed_and_a_stopped_leg_is_unreachable)
{
    drone_record* d = make_drone(make_task(1, 1));
    // The fields are type, x, y, z and speed. The first leg is a 3-4-5 triangle, 5000 units long.
    // The second climbs straight up 12000, so height counts towards the length. The last stays in
    // place.
    add_route(d, {{1, 0, 0, 0, 0}, {2, 3000, 4000, 0, 100}, {2, 3000, 4000, 12000, 0}, {2, 3000, 4000, 12000, 7}});
    update_drone_waypoints(d);
    // -1 marks a leg flown at speed 0, and it spreads to later arrivals: the last leg has length 0
    // and time 0, yet its arrival is still -1.
    struct {
        int32_t arrival, leg_length, leg_time;
    } expected[] = {{0, 0, 0}, {10000, 5000, 10000}, {-1, 12000, -1}, {-1, 0, 0}};
    int32_t i = 0;
    for (waypoint_record* w = d->first_waypoint; w; w = w->next, i++) {
        EXPECT_EQ(w->arrival_time, expected[i].arrival) << i;
        EXPECT_EQ(w->leg_length, expected[i].leg_length) << i;
        EXPECT_EQ(w->leg_time, expected[i].leg_time) << i;
    }
}

TEST_F(routes, letters_run_through_both_alphabets)
{
    drone_record* ordinary = make_drone(make_task(1, 1));
    for (int32_t i = 0; i < 30; i++)
        append_waypoint(ordinary);
    set_current_waypoint(ordinary->first_waypoint);
    // Route letters stop at W and go on in lower case, since X, Y and Z are kept for targets: 23
    // capitals and 7 small letters make 30.
    EXPECT_EQ(letters_of(ordinary), "ABCDEFGHIJKLMNOPQRSTUVWabcdefg");

    drone_record* targets = make_drone(make_task(1, 1));
    // Targets take X, Y, Z, x, y, z and then X again. Types 5, 9 and 24 get no letter and use none
    // up, and the final turning point is B because the targets did not advance the route letters.
    add_route(targets, {{1, 0, 0, 0}, {4, 0, 0, 0}, {6, 0, 0, 0}, {11, 0, 0, 0}, {5, 0, 0, 0}, {12, 0, 0, 0},
                        {17, 0, 0, 0}, {4, 0, 0, 0}, {9, 0, 0, 0}, {4, 0, 0, 0}, {24, 0, 0, 0}, {2, 0, 0, 0}});
    set_current_waypoint(targets->first_waypoint);
    EXPECT_EQ(letters_of(targets), "AXYZ.xyz.X.B");

    // With a battle cell, in the flows that fight them, targets take route letters.
    set_task_battle_cell(targets->task, 3);
    for (int32_t flow : {3, 4, 10, 2}) {
        set_game_flow(flow);
        update_waypoint_letters();
        EXPECT_EQ(letters_of(targets), flow == 2 ? "AXYZ.xyz.X.B" : "ABCD.EFG.H.I") << flow;
    }
}

TEST_F(routes, deleting_the_last_waypoint_makes_its_predecessor_current)
{
    drone_record* d = make_drone(make_task(1, 1));
    add_route(d, {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}});
    waypoint_record* second = d->first_waypoint->next;
    // With no successor to move to, the current waypoint falls back to the predecessor, whose next
    // link must be cleared.
    delete_waypoint(second->next);
    EXPECT_EQ(current_waypoint, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(d->waypoint_count, 2);
    // Removing the head moves the route's start to the second waypoint, and its previous link must
    // become null. Deleting that one too leaves an empty route with nothing current.
    delete_waypoint(d->first_waypoint);
    EXPECT_EQ(d->first_waypoint, second);
    EXPECT_EQ(second->previous, nullptr);
    EXPECT_EQ(current_waypoint, second);
    delete_waypoint(second);
    EXPECT_EQ(current_waypoint, nullptr);
    EXPECT_EQ(d->first_waypoint, nullptr);
    EXPECT_EQ(d->waypoint_count, 0);
}

TEST_F(routes, a_deleted_waypoint_leaves_its_target_records_drone_list)
{
    target_record bridge{};
    test_support::list_target_record(&bridge, 2, 12);
    drone_record* a = make_drone(make_task(1, 1));
    drone_record* b = make_drone(make_task(1, 1));
    add_route(a, {{1, 0, 0, 0}, {4, 0, 0, 0}});
    add_route(b, {{1, 0, 0, 0}, {4, 0, 0, 0}});
    // Both drones attack the same target, so its list holds two entries and the deletion must
    // unlink the one that belongs to the deleted waypoint.
    test_support::attack_target_record(a->first_waypoint->next, &bridge);
    test_support::attack_target_record(b->first_waypoint->next, &bridge);
    delete_waypoint(a->first_waypoint->next);
    ASSERT_NE(bridge.first_drone_list_record, nullptr);
    EXPECT_EQ(bridge.first_drone_list_record->drone, b);
    EXPECT_EQ(bridge.first_drone_list_record->next, nullptr);
    // Destroying a drone takes its waypoints out of target lists as well; an entry left there
    // would point to a drone that no longer exists.
    destroy_drone(b, 0);
    EXPECT_EQ(bridge.first_drone_list_record, nullptr);
}

TEST(set_waypoint_z, below_a_hill_stores_the_terrain_height)
{
    visual_initialisation_record record{};
    test_support::load_island(&record);
    const datagen::hill& top = datagen::island_hills[0];
    // Hill positions count terrain posts; the shift turns them into world units.
    int32_t x = top.x << terrain_post_shift, y = top.y << terrain_post_shift;
    int32_t ground = get_terrain_elevation(x, y);
    // The hill must be well above 0, at over 1,000 ft with 256 units to a foot, or raising a
    // height of 0 to the ground would prove nothing.
    ASSERT_GT(ground, 1000 * 256);
    drone_record* d = make_drone(make_task(1, 1));
    waypoint_record* w = append_waypoint(d);
    set_waypoint_position(w, x, y, 0);
    EXPECT_EQ(w->z, ground);
    // One unit below the ground is the closest case that must still be raised; heights above it
    // are kept as given.
    set_waypoint_z(w, ground - 1);
    EXPECT_EQ(w->z, ground);
    set_waypoint_z(w, ground + 5000);
    EXPECT_EQ(w->z, ground + 5000);
    EXPECT_EQ(waypoint_recalculate_required, 2);
}

TEST_F(routes, the_approach_check_wants_an_approach_and_a_pre_approach_before_each_landing)
{
    struct {
        std::vector<int32_t> types;
        int32_t side;
        // Types 18 and 21 are take-off and post take-off, 22 and 20 pre-approach and approach, 19
        // landing. Order counts: 20 before 22 fails although both are there. A route without a
        // landing passes, and side 2 is not held to the rule.
        int32_t expected;
    } cases[] = {
        {{18, 21, 22, 20, 19}, 1, 1}, {{18, 20, 19}, 1, 0}, {{19}, 1, 0}, {{18, 22, 19}, 1, 0},
        {{18, 20, 22, 19}, 1, 0},     {{18, 20, 19}, 2, 1}, {{18, 21, 2}, 1, 1},
    };
    for (auto& c : cases) {
        drone_record* d = make_drone(make_task(c.side, 1));
        for (int32_t t : c.types)
            append_waypoint(d)->type = t;
        EXPECT_EQ(check_approach_waypoints(), c.expected) << c.types.size() << " side " << c.side;
        // The check takes no argument and looks through the existing tasks, so a faulty route left
        // behind would make the following cases fail.
        destroy_task(d->task, 0);
    }
}

TEST_F(routes, resolve_carrier_waypoints_and_the_400th_is_fatal)
{
    drone_record* carrier = make_drone(make_task(1, 23));
    carrier->id_number = 50;
    drone_record* enemy_carrier = make_drone(make_task(2, 23));
    enemy_carrier->id_number = 60;
    drone_record* a = make_drone(make_task(1, 1));
    add_carrier_waypoint(a, waypoint_carrier_takeoff, carrier);
    // The landing names a carrier of the other side, so its pointer stays null and it is not
    // entered in the movable list.
    add_carrier_waypoint(a, waypoint_carrier_landing, enemy_carrier);
    add_route(a, {{2, 0, 0, 0}});
    set_drone_dependent_waypoints();
    EXPECT_EQ(a->first_waypoint->carrier, carrier);
    EXPECT_EQ(a->first_waypoint->next->carrier, nullptr);
    // The list is filled from the front and ends at the first null.
    EXPECT_EQ(movable_waypoints[0], a->first_waypoint);
    EXPECT_EQ(movable_waypoints[1], nullptr);
    EXPECT_EQ(check_drone_dependent_waypoints(), 0);    // the landing names no allied carrier
    EXPECT_EQ(movable_waypoints[0], nullptr);

    // 399 carrier waypoints resolve; one more is fatal.
    destroy_drone(a, 0);
    drone_record* b = make_drone(make_task(1, 1));
    drone_record* c = make_drone(make_task(1, 1));
    // One route holds at most 200 appended waypoints, so 399 need two drones: 200 and 199. They
    // fill indices 0 to 398 and leave 399 as the closing null.
    for (int32_t i = 0; i < 200; i++)
        add_carrier_waypoint(b, waypoint_carrier_approach, carrier);
    for (int32_t i = 0; i < 199; i++)
        add_carrier_waypoint(c, waypoint_carrier_approach, carrier);
    set_drone_dependent_waypoints();
    EXPECT_NE(movable_waypoints[398], nullptr);
    EXPECT_EQ(movable_waypoints[399], nullptr);
    add_carrier_waypoint(make_drone(make_task(1, 1)), waypoint_carrier_approach, carrier);
    EXPECT_EXIT(set_drone_dependent_waypoints(), testing::ExitedWithCode(255), "Too many movable waypoints\\.");
}

TEST_F(routes, carrier_waypoints_follow_their_carrier_in_flight)
{
    drone_record* carrier = make_drone(make_task(1, 23));
    carrier->id_number = 50;
    drone_record* jet = make_drone(make_task(1, 1));
    drone_record* helicopter = make_drone(make_task(1, 1));
    jet->drone_class = 2;
    helicopter->drone_class = 1;
    for (drone_record* d : {jet, helicopter})
        for (int32_t t : {18, 21, 22, 20, 19})
            add_carrier_waypoint(d, t, carrier);
    set_drone_dependent_waypoints();

    // The carrier jumps between unrelated poses, so a waypoint that was moved by a step instead of
    // placed anew from the carrier would miss its place.
    struct {
        int32_t x, y;
        binary_angle heading;
        int32_t speed;
    } poses[] = {{1 << 26, 1 << 26, 0, 5000}, {0x5000000, 0x4800000, degrees(30), 7000},
                 {0x5100000, 0x4700000, degrees(200), 2000}};
    for (auto p : poses) {
        carrier->position.x = p.x;
        carrier->position.y = p.y;
        carrier->heading = p.heading;
        carrier->speed = p.speed;
        update_drone_dependent_waypoints();
        for (drone_record* d : {jet, helicopter}) {
            bool heli = d == helicopter;
            // The jet's approach line is turned 8 degrees to the left of the carrier's heading,
            // while the helicopter comes in straight from behind.
            binary_angle h = p.heading, off = p.heading - degrees(8);
            waypoint_record* w = d->first_waypoint;
            EXPECT_EQ(w->x, p.x);
            EXPECT_EQ(w->y, p.y);
            // With 256 units to a foot, 16640 is 65 ft, the height used for take-off, post
            // take-off and landing alike.
            EXPECT_EQ(w->z, 16640);
            w = w->next;
            expect_along(w, p.x, p.y, 256000, h, "post take-off");
            EXPECT_EQ(w->z, 16640);
            w = w->next;
            // The helicopter's point is 20,000 ft behind and 500 ft up. The jet's is 21,120 ft, or
            // four statute miles, behind and 1,500 ft up.
            expect_along(w, p.x, p.y, heli ? -5120000 : -5406720, heli ? h : off, "pre-approach");
            EXPECT_EQ(w->z, heli ? 128000 : 384000);
            if (heli) {
                EXPECT_EQ(w->speed, p.speed + 43200);
            }
            w = w->next;
            // The helicopter is now 10,000 ft behind at 200 ft, the jet 5,067 ft behind at 420 ft.
            expect_along(w, p.x, p.y, heli ? -2560000 : -1297152, heli ? h : off, "approach");
            EXPECT_EQ(w->z, heli ? 51200 : 107520);
            w = w->next;
            // The landing points are 100 ft and 265 ft behind the carrier's position, for
            // helicopter and jet.
            expect_along(w, p.x, p.y, heli ? -25600 : -67840, heli ? h : off, "landing");
            EXPECT_EQ(w->z, 16640);
        }
    }
}

TEST_F(routes, planning_places_carrier_waypoints_about_the_carriers_start)
{
    // The aircraft's task comes first: a drone met before any reference ends the placement.
    drone_record* jet = make_drone(make_task(1, 1));
    drone_record* helicopter = make_drone(jet->task);
    drone_record* carrier = make_drone(make_task(1, 23));
    carrier->id_number = 50;
    add_route(carrier, {{1, 0x1000000, 0x1000000, 0}, {2, 0x3000000, 0x2000000, 300}, {2, 0x3400000, 0x2900000, 0}});
    // The index counts from 0, so 1 selects the second waypoint, at (0x3000000, 0x2000000), which
    // becomes the reference for the whole placement.
    set_drone_start_waypoint(carrier, 1);
    jet->drone_class = 2;
    helicopter->drone_class = 1;
    for (int32_t t : {18, 21, 22, 20, 19})
        add_carrier_waypoint(jet, t, carrier);
    // The helicopter's route names no carrier: it keeps the jet's reference.
    add_route(helicopter, {{2, 0, 0, 0}, {21, 0, 0, 0}, {22, 0, 0, 0}, {20, 0, 0, 0}, {19, 0, 0, 0}});
    set_drone_dependent_waypoints();
    reset_movable_waypoints();

    int32_t rx = 0x3000000, ry = 0x2000000;
    // The direction comes from the carrier's route, not from its heading: from the start waypoint
    // to the next one is 0x400000 in x and 0x900000 in y, about 24 degrees.
    binary_angle a = iarctan360f(0x400000, 0x900000);
    binary_angle off = a - degrees(8);
    waypoint_record* w = jet->first_waypoint;
    EXPECT_EQ(w->x, rx);
    EXPECT_EQ(w->y, ry);
    EXPECT_EQ(w->z, 16640);
    w = w->next;
    expect_along(w, rx, ry, 256000, a, "post take-off");
    // Unlike in flight, this height is the 300 given to the carrier's start waypoint, not the
    // deck's 16640.
    EXPECT_EQ(w->z, 300);
    w = w->next;
    expect_along(w, rx, ry, -5406720, off, "pre-approach");
    EXPECT_EQ(w->z, 384000);
    w = w->next;
    expect_along(w, rx, ry, -1297152, off, "approach");
    EXPECT_EQ(w->z, 107520);
    w = w->next;
    // The extra 3 degrees make this 5 degrees left of the carrier's course. In flight the landing
    // keeps the full 8.
    expect_along(w, rx, ry, -67840, off + degrees(3), "landing: the approach's angle + 3 degrees");
    EXPECT_EQ(w->z, 16640);

    w = helicopter->first_waypoint;
    EXPECT_EQ(w->x, 0);     // not a carrier waypoint
    w = w->next;
    expect_along(w, rx, ry, 256000, a, "helicopter post take-off");
    w = w->next;
    expect_along(w, rx, ry, -5120000, a, "helicopter pre-approach");
    EXPECT_EQ(w->z, 128000);
    // In flight the carrier's speed is added to this figure; in planning it is used alone.
    EXPECT_EQ(w->speed, 43200);
    w = w->next;
    expect_along(w, rx, ry, -2560000, a, "helicopter approach");
    EXPECT_EQ(w->z, 51200);
    w = w->next;
    expect_along(w, rx, ry, -25600, a, "helicopter landing");
}

TEST_F(routes, the_debug_printers_describe_every_task_type_and_stop_on_a_bad_side)
{
    task_record* t = make_task(2, 8);
    drone_record* d = make_drone(t);
    // A kilometre is about 3280.84 ft, or 839895 units at 256 to a foot, so the leg is printed as
    // 3 km. The coordinates are printed as eight hexadecimal digits.
    add_route(d, {{1, 0x100, 0x200, 0x300}, {2, 0x100 + 839895 * 3, 0x200, 0x300, 1000}});
    update_drone_waypoints(d);
    display_task_debug(t);
    std::string text = waypoint_debug_text;
    EXPECT_NE(text.find("Task Type INVALID"), std::string::npos);
    EXPECT_NE(text.find("Task Size 1"), std::string::npos);
    EXPECT_NE(text.find("         XYZ 00000100 00000200 00000300"), std::string::npos);
    EXPECT_NE(text.find("         Leg Distance 3km"), std::string::npos);
    EXPECT_NE(text.find("         letter B"), std::string::npos);
    set_task_type(t, 5);
    display_task_debug(t);
    EXPECT_NE(std::string(waypoint_debug_text).find("Strike Operations"), std::string::npos);
    // An unknown task type is printed as invalid and the text goes on, but a side other than the
    // known ones ends the program, so this comes last.
    t->side = 3;
    EXPECT_EXIT(display_task_debug(t), testing::ExitedWithCode(255), "Task Side Invalid");
}

TEST_F(routes, a_map_click_finds_the_current_drones_waypoint_first_then_the_task_s_others)
{
    // 10,000 world units to a pixel.
    std::vector<uint16_t> memory(640 * 480);
    set_active_screen(assign_screen(640, 480, 0, memory.data()));
    set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 6400000, 4800000);
    task_record* t = make_task(1, 1);
    drone_record* a = make_drone(t);
    drone_record* b = make_drone(t);
    drone_record* elsewhere = make_drone(make_task(1, 1));
    // The first waypoints of the two drones are only 50000 units, or 5 pixels, apart, so one click
    // can be near both.
    add_route(a, {{1, 1000000, 1000000, 0}, {2, 2000000, 1000000, 0}});
    add_route(b, {{1, 1050000, 1000000, 0}, {2, 3000000, 3000000, 0}});
    add_route(elsewhere, {{1, 4000000, 4000000, 0}});
    set_current_drone(a);
    current_task = t;
    // The click is 4 pixels from the first drone's waypoint and 1 pixel from the other's. The
    // current drone wins although its waypoint is farther away.
    EXPECT_EQ(get_waypoint_at(1040000, 1000000), a->first_waypoint);
    EXPECT_EQ(current_drone, a);
    // Ten pixels off on each axis still counts as a hit, and finding a waypoint of another drone
    // in the task makes that drone current.
    EXPECT_EQ(get_waypoint_at(3100000, 2900000), b->first_waypoint->next);
    EXPECT_EQ(current_drone, b);
    EXPECT_EQ(get_waypoint_at(3000000 + 130000, 3000000), nullptr);   // 13 pixels off
    EXPECT_EQ(get_waypoint_at(4000000, 4000000), nullptr);            // another task's
}
