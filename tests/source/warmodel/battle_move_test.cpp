// tests/source/warmodel/battle_move_test.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/dupdate.h"
#include "source/drone/formation.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/warmodel/battle.h"
#include "source/warmodel/battle_move.h"
#include "source/warmodel/warmodel.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Drives one side of a battle cell in steps of 0.1 s and checks how its patrol turns, travels,
// stops, falls back and drifts. patrol_at builds the leader and members, adds an opposing task so
// that find_battle_cells accepts the cell, and leaves the side standing at a chosen waypoint.
// Tests then mostly pass a verdict to set_battle_formation_end_condition, 1 for won and 0 for
// lost, and call steps. The cell's half is shared state: some tests write its new_leg and arrived
// markers by hand to enter one phase of the movement directly.
constexpr int32_t ft = 256;
constexpr int32_t centre = 20 << 22;
constexpr int32_t patrol = 5;               // a leader and four members
// A full turn is 2^32, so a degree is 4294967296 / 360 = 11930464.7, rounded up.
constexpr int32_t one_degree = 11930465;

// The unsigned difference wraps at north and the signed cast picks the shorter way round:
// 0xFFFFFFFF against 1 gives -2, so 2 and not almost a full turn.
int32_t angle_off(uint32_t a, uint32_t b)
{
    return std::abs(static_cast<int32_t>(a - b));
}

struct battle_move : testing::Test {
    test_support::drone_shapes shapes;
    task_record* task = nullptr;
    drone_record* leader = nullptr;

    void SetUp() override
    {
        initialise_drone_headers();
        test_support::start_war_model_grid();
        game_clock_time = 1000;
        // One second is 2^31. Rounding up keeps truncated products whole: 4000 * 214748365 / 2^31
        // is just over 400, while 214748364 would fall just short and truncate to 399.
        delta_time = 214748365;              // 0.1 s, rounded up
    }

    // A patrol of the side standing at a waypoint of its route, which runs through the points
    // given (world units from the centre), each of the type given; the members on their slots.
    void patrol_at(int32_t side, std::vector<test_support::route_point> route, int32_t standing_at,
                   uint32_t heading)
    {
        task = make_task(side, 8);
        set_task_battle_cell(task, 1);
        leader = make_drone(task, 90, centre, centre, 0);
        // Must come before the member loop below, which walks the members this formation gives the
        // leader.
        set_drone_formation_type(leader, patrol);
        // The route was passed by value, so shifting its points to the centre leaves the caller's
        // list alone.
        for (test_support::route_point& p : route) {
            p.x += centre;
            p.y += centre;
            waypoint_record* w = append_waypoint(leader);
            w->type = p.type;
            w->x = p.x;
            w->y = p.y;
            w->speed = p.speed;
        }
        leader->current_waypoint = leader->first_waypoint;
        // There is no check for the end of the list, so standing_at must be below the number of
        // route points.
        for (int32_t i = 0; i < standing_at; i++)
            leader->current_waypoint = leader->current_waypoint->next;
        const waypoint_record* w = leader->current_waypoint;
        leader->position.x = w->x;
        leader->position.y = w->y;
        leader->heading = heading;
        place_mobile_object(&leader->object);
        // Slots are handed out backwards: the first member in the list takes the highest slot. The
        // slot test further down counts the same way and has to stay in step with this loop.
        int32_t slot = formations[patrol]->count - 1;
        for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m), slot--) {
            m->heading = heading;
            place_mobile_object(&m->object);
            move_simple_battle_cell_drone_to_waypoint(leader, m, slot, patrol);
        }
        leader->flags &= ~(drone_flag_en_route | drone_flag_retreat);
        // The other side, so that the cell is whole.
        task_record* other = make_task(side == 1 ? 2 : 1, 8);
        set_task_battle_cell(other, 1);
        // find_battle_cells is fatal for a drone with fewer than three waypoints or none of type
        // 4, so the opponent gets exactly that minimum.
        add_route(make_drone(other, 54, centre, centre + 20000 * ft), {{4, centre, centre, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}});
        find_battle_cells();
    }

    // Returns a reference, so tests can set the markers of the side under test. It assumes cell 1,
    // the one patrol_at uses.
    battle_cell_half& half() { return task->side == 1 ? battle_cells[1].allied : battle_cells[1].enemy; }

    // Steps of the movement, each followed by the war model's reset of the aligned marker.
    void steps(int32_t n)
    {
        for (int32_t i = 0; i < n; i++) {
            update_battle_cell_drone(leader);
            half().aligned = 1;
        }
    }

    std::vector<drone_record*> everyone() const
    {
        std::vector<drone_record*> all = {leader};
        for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m))
            all.push_back(m);
        return all;
    }
};

TEST_F(battle_move, a_side_facing_away_sets_off_only_once_its_last_tank_is_aligned)
{
    // Facing east, the next waypoint due north; the last member faces south.
    patrol_at(1, {{4, 0, 0, 0, 4000}, {2, 0, 40000 * ft, 0, 4000}, {4, 0, 80000 * ft, 0, 4000}}, 0, 0x40000000u);
    drone_record* last = everyone().back();
    // Half a turn away from north is the longest turn there is, so this member decides when the
    // side may leave.
    last->heading = 0x80000000u;
    set_battle_formation_end_condition(task, 1);
    ASSERT_EQ(half().new_leg, 1);
    std::vector<int32_t> start_x, start_y;
    for (drone_record* d : everyone()) {
        start_x.push_back(d->position.x);
        start_y.push_back(d->position.y);
    }
    int32_t turning_steps = 0;
    // The bound of 200 ends the loop if the side never becomes aligned; the count checks below
    // then fail.
    for (; turning_steps < 200 && half().new_leg; turning_steps++) {
        steps(1);
        const std::vector<drone_record*> all = everyone();
        // new_leg is tested again here because the step that clears it may already have moved the
        // drones.
        for (size_t i = 0; i < all.size() && half().new_leg; i++) {
            EXPECT_EQ(all[i]->position.x, start_x[i]) << turning_steps;
            EXPECT_EQ(all[i]->position.y, start_y[i]) << turning_steps;
        }
    }
    // The leader is aligned after 30 steps of 3 degrees, the last member after 60; the side
    // sets off in the first step in which nobody turns.
    EXPECT_GE(turning_steps, 61);
    EXPECT_LE(turning_steps, 62);
    for (drone_record* d : everyone()) {
        EXPECT_LE(angle_off(d->heading, d->desired_heading), one_degree);
        EXPECT_EQ(d->speed, 4000);
    }
    steps(10);
    // Ten steps of 400 units make 4000, so 3000 leaves some slack.
    EXPECT_GT(leader->position.y, start_y[0] + 3000);
}

TEST_F(battle_move, a_step_at_least_the_distance_left_ends_exactly_on_the_waypoint)
{
    struct {
        int32_t left;
        bool placed;
    } cases[] = {{300, true}, {400, true}, {401, false}};
    // A step covers 400 units: with 300 or 400 left the leader is put on the waypoint and its
    // speed drops to 0, with 401 left it stops 1 unit short and keeps its speed.
    for (const auto& c : cases) {
        destroy_all_tasks();
        patrol_at(1, {{4, 0, 0, 0, 4000}, {2, 0, 40000 * ft, 0, 4000}, {4, 0, 80000 * ft, 0, 4000}}, 1, 0);
        leader->flags |= drone_flag_en_route;
        // With no new leg pending the step goes straight to travelling, without the turning phase.
        half().new_leg = 0;
        half().arrived = 0;
        const waypoint_record* w = leader->current_waypoint;
        set_mobile_object(&leader->object, w->x, w->y - c.left, 0);
        leader->distance_to_waypoint = c.left;
        leader->speed = 4000;            // 400 units a step
        leader->velocity[1] = 4000;
        steps(1);
        EXPECT_EQ(leader->position.y == w->y, c.placed) << c.left;
        EXPECT_EQ(leader->position.x, w->x);
        EXPECT_EQ(leader->speed == 0, c.placed) << c.left;
        EXPECT_EQ(leader->distance_to_waypoint, c.placed ? 0 : 1) << c.left;
    }
    // Standing still, neither under way nor retreating, nothing moves.
    leader->flags &= ~drone_flag_en_route;
    leader->speed = 4000;
    // The last case left the leader 1 unit short of its waypoint, so any movement would show in y.
    const int32_t y = leader->position.y;
    steps(5);
    EXPECT_EQ(leader->position.y, y);
}

TEST_F(battle_move, winners_stop_for_good_at_a_target_waypoint)
{
    // The route goes on past the second type 4 waypoint, so a halt there comes from its type and
    // not from running out of waypoints.
    patrol_at(1, {{4, 0, 0, 0, 0}, {2, 0, 3000 * ft, 0, 30000}, {4, 3000 * ft, 6000 * ft, 0, 30000}, {2, 0, 90000 * ft, 0, 30000}},
              0, 0);
    set_battle_formation_end_condition(task, 1);
    waypoint_record* target = leader->first_waypoint->next->next;
    bool passed = false;
    // The legs of 768000 and about 1086000 units take some 620 steps at 3000 units a step, plus
    // the turns, well inside 2000.
    for (int32_t i = 0; i < 2000 && (leader->flags & drone_flag_en_route); i++) {
        steps(1);
        passed = passed || leader->current_waypoint == target;
    }
    EXPECT_TRUE(passed);
    EXPECT_FALSE(leader->flags & (drone_flag_en_route | drone_flag_retreat));
    EXPECT_EQ(leader->current_waypoint, target);
    EXPECT_EQ(leader->position.x, target->x);
    EXPECT_EQ(leader->position.y, target->y);
    EXPECT_EQ(leader->speed, 0);
    steps(100);
    EXPECT_EQ(leader->position.y, target->y);
}

TEST_F(battle_move, losers_fall_back_leg_by_leg_until_no_waypoint_is_left)
{
    patrol_at(2, {{2, 0, 0, 0, 30000}, {2, 3000 * ft, 3000 * ft, 0, 30000}, {4, 3000 * ft, 7000 * ft, 0, 30000}}, 2, 0x80000000u);
    set_battle_formation_end_condition(task, 0);
    waypoint_record* first = leader->first_waypoint;
    // The lost verdict itself already steps the current waypoint back from index 2 to 1.
    EXPECT_EQ(leader->current_waypoint, first->next);
    bool at_second = false;
    for (int32_t i = 0; i < 3000; i++) {
        steps(1);
        // The leader stands exactly on the middle waypoint at the end of some step, so that
        // position has to be caught while the loop runs.
        at_second = at_second || (leader->position.x == first->next->x && leader->position.y == first->next->y);
    }
    EXPECT_TRUE(at_second);
    EXPECT_EQ(leader->current_waypoint, first);
    EXPECT_EQ(leader->position.x, first->x);
    EXPECT_EQ(leader->position.y, first->y);
    EXPECT_TRUE(leader->flags & drone_flag_retreat);
}

TEST_F(battle_move, members_reach_their_slots_turned_by_the_leg)
{
    // A leg to the north-east: the slots turn with it and keep their distances.
    patrol_at(1, {{4, 0, 0, 0, 30000}, {2, 0, 0, 0, 30000}, {4, 5000 * ft, 5000 * ft, 0, 30000}}, 1, 0x20000000u);
    set_battle_formation_end_condition(task, 1);
    for (int32_t i = 0; i < 2000 && (leader->flags & drone_flag_en_route); i++)
        steps(1);
    ASSERT_FALSE(leader->flags & drone_flag_en_route);
    const formation_record* f = formations[patrol];
    int32_t slot = f->count - 1;
    for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m), slot--) {
        const formation_member& e = f->members[slot];
        const double kept = std::hypot(e.dx, e.dy);
        const double dx = m->position.x - leader->position.x, dy = m->position.y - leader->position.y;
        EXPECT_NEAR(std::hypot(dx, dy), kept, kept * 0.001 + 2) << slot;
        // The offset (dx right, dy ahead) turned by 45 degrees.
        const double c = std::sqrt(0.5);
        // Turning clockwise by 45 degrees sends an offset of 100 to the right to about (71, -71),
        // and 100 ahead to (71, 71). The 2 percent tolerance allows a heading error of about one
        // degree.
        EXPECT_NEAR(dx, e.dx * c + e.dy * c, kept * 0.02 + 2) << slot;
        EXPECT_NEAR(dy, e.dy * c - e.dx * c, kept * 0.02 + 2) << slot;
        EXPECT_EQ(m->speed, 0);
    }
}

TEST_F(battle_move, a_dead_tank_of_a_moving_side_drifts_with_its_last_velocity)
{
    patrol_at(1, {{4, 0, 0, 0, 4000}, {2, 0, 0, 0, 4000}, {4, 0, 80000 * ft, 0, 4000}}, 1, 0);
    set_battle_formation_end_condition(task, 1);
    half().new_leg = 0;
    // A long distance left keeps the side from arriving during the one step measured.
    leader->distance_to_waypoint = 80000 * ft;
    kill_drone(leader);
    leader->velocity[0] = 100;
    leader->velocity[1] = 2000;
    leader->velocity[2] = 50;
    const int32_t x = leader->position.x, y = leader->position.y, z = leader->position.z;
    steps(1);
    // A tenth of each velocity: 100, 2000 and 50 give 10, 200 and 5.
    EXPECT_EQ(leader->position.x - x, 10);
    EXPECT_EQ(leader->position.y - y, 200);
    EXPECT_EQ(leader->position.z - z, 5);
    EXPECT_EQ(leader->object.map_list, 0);
}

} // namespace
