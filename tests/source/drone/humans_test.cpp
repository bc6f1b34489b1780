// tests/source/drone/humans_test.cpp
#include "source/drone/humans.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vector>

#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/human_actions.h"
#include "source/drone/human_moves.h"
#include "source/drone/movement_files.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

struct humans : testing::Test {
    test_support::drone_shapes shapes;
    void SetUp() override
    {
        initialise_manipulation_data();
        init_human_shared_data();
        frame_time = 0.02;
        delta_time = static_cast<int32_t>(0.02 * 0x7FFFFFFF);
        game_clock_time = 1000;
    }
    // Moves the clock and nothing else; a test must call the drone's own operating function to
    // make anything happen.
    void step(int32_t n = 1)
    {
        for (int32_t i = 0; i < n; i++)
            game_clock_time += 4;
    }
};

// A team of the shapes: the leader and its members in list order, team indexes 0, 1, 2 ...
std::vector<drone_record*> make_team(task_record* task, int32_t formation, std::initializer_list<int32_t> shapes,
                                     int32_t x = 1 << 24, int32_t y = 1 << 24)
{
    // Static because formations keeps the pointer after the return. Only formations 150 to 157
    // have a place here, and using a number again overwrites its earlier team.
    static formation_record records[8];
    formation_record& f = records[formation - 150];
    f = {};
    int32_t k = 0;
    for (int32_t s : shapes) {
        f.members[k] = {256 * k, -512 * k, 0, s};
        k++;
    }
    f.count = k;
    formations[formation] = &f;
    // Made without a shape of its own; setting the formation gives the leader its shape and
    // creates the members.
    drone_record* leader = make_drone(task, 0, x, y);
    set_drone_formation_type(leader, formation);
    std::vector<drone_record*> team{leader};
    // The list need not follow the formation's order: 988, 1013, 988 puts the stretcher last.
    for (drone_record* m = leader->first_member; m; m = m->next)
        team.push_back(m);
    for (size_t i = 0; i < team.size(); i++) {
        team[i]->position.x = x;
        team[i]->position.y = y;
        // The team index sits in the lowest bits of the flags. It is added with OR, which relies
        // on those bits still being zero.
        get_human_record(team[i])->flags |= static_cast<uint32_t>(i);
    }
    return team;
}

auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

} // namespace

TEST_F(humans, shapes_get_their_records_and_class)
{
    task_record* task = make_task(1, 1);
    for (int32_t shape : {640, 916, 917, 988, 1307, 1658, 1661}) {
        drone_record* d = make_drone(task, shape);
        human_record* h = get_human_record(d);
        ASSERT_NE(h, nullptr) << shape;
        EXPECT_EQ(d->drone_class, human_class) << shape;
        EXPECT_EQ(h->leader, d);
        EXPECT_TRUE(h->flags & human_flag_leader);
        EXPECT_EQ(bool(h->flags & human_flag_armed), shape != 640) << shape;
        EXPECT_EQ(h->sequence, h_def(d));
        for (int32_t j = 0; j < 10; j++)
            EXPECT_NE(h->joint_matrices[j], nullptr) << shape << " joint " << j;
        // The two-wand crew holds a wand in each hand, each following its arm.
        EXPECT_EQ(h->second_item != nullptr && h->second_item_matrix && h->item_matrix, shape == 1307) << shape;
        // A new shape replaces the record; the pool frees the last one.
        set_drone_object_number(d, 852);
        EXPECT_NE(get_human_record(d), nullptr);
        // Shape 852 still needs a human record, while shape 1 is not human and must leave none
        // behind.
        set_drone_object_number(d, 1);
        EXPECT_EQ(get_human_record(d), nullptr);
        destroy_drone(d, 0);
    }
}

TEST_F(humans, eight_death_sequences_rotate)
{
    task_record* task = make_task(1, 1);
    for (int32_t i = 0; i < 10; i++) {
        drone_record* d = make_drone(task, 917);
        kill_human_drone(d, nullptr);
        human_record* h = get_human_record(d);
        // Ten kills give 23 to 30 and then 23 and 24 again.
        EXPECT_EQ(h->sequence, 23 + i % 8) << i;
        EXPECT_EQ(h->action_state, 8);
        EXPECT_EQ(h->move_state, 11);
        EXPECT_TRUE(d->dead);
        // A second kill changes nothing.
        kill_human_drone(d, nullptr);
        EXPECT_EQ(h->sequence, 23 + i % 8);
    }
    // Ten counted modulo eight. Had the repeated kills advanced the rotation as well, twenty would
    // have left 4.
    EXPECT_EQ(death_animation, 2);
}

TEST_F(humans, a_dead_leaders_first_living_member_leads)
{
    std::vector<drone_record*> team = make_team(make_task(1, 1), 150, {917, 917, 917, 917});
    ASSERT_EQ(team.size(), 4u);
    // This member dies first so that the leader's death has to pass over it and choose team[2].
    kill_human_drone(team[1], nullptr);
    EXPECT_TRUE(get_human_record(team[0])->flags & human_flag_leader);
    kill_human_drone(team[0], nullptr);
    EXPECT_FALSE(get_human_record(team[1])->flags & human_flag_leader);
    EXPECT_TRUE(get_human_record(team[2])->flags & human_flag_leader);
    EXPECT_FALSE(get_human_record(team[3])->flags & human_flag_leader);
    // Kept as it was: the members still name the old leader.
    EXPECT_EQ(get_human_record(team[3])->leader, team[0]);
}

TEST_F(humans, a_rear_stretcher_bearer_takes_stretcher_and_front_bearer)
{
    std::vector<drone_record*> team = make_team(make_task(1, 1), 151, {988, 1013, 988});
    ASSERT_EQ(team.size(), 3u);
    // List order: the rear bearer (first member), then the stretcher.
    ASSERT_EQ(team[2]->object.shape, 1013);
    // This step assigns the bearers' roles; the kill below depends on them to take the whole team.
    perform_action_states(team[0]);
    EXPECT_TRUE(get_human_record(team[0])->flags & human_flag_stretcher_leader);
    EXPECT_TRUE(get_human_record(team[1])->flags & human_flag_rear_bearer);
    kill_human_drone(team[1], nullptr);
    for (drone_record* d : team)
        EXPECT_TRUE(d->object.flags & instance_destroyed) << d->object.shape;
}

TEST_F(humans, a_dead_dshk_gunner_silences_the_gun_after_its_sequence)
{
    std::vector<drone_record*> team = make_team(make_task(1, 1), 152, {852, 917});
    drone_record* gun = team[0];
    drone_record* gunner = team[1];
    // The first call ties the gunner to the gun, which must happen before his death can reach the
    // gun's flags.
    operate_dshk(gun);
    human_record* g = get_human_record(gun);
    human_record* m = get_human_record(gunner);
    EXPECT_TRUE(m->flags & human_flag_gunner);
    EXPECT_EQ(m->vehicle, gun);
    EXPECT_EQ(m->sequence, 50);
    kill_human_drone(gunner, nullptr);
    EXPECT_TRUE(g->flags & human_flag_gunner_dead);
    int32_t steps = 0;
    while (!(g->flags & human_flag_gunner_finished) && steps < 200) {
        step();
        operate_dshk(gun);
        steps++;
    }
    EXPECT_TRUE(g->flags & human_flag_gunner_finished);
    // The gun must wait for the death sequence to play and not finish on the spot.
    EXPECT_GT(steps, 10);
    const int32_t check = g->check_time;
    // 300 steps advance the clock by 1200 units, time enough for a live gun to set a new check
    // time.
    step(300);
    operate_dshk(gun);
    EXPECT_EQ(g->check_time, check);        // it searches no more
}

TEST_F(humans, a_boarding_waypoint_marks_the_team_and_idles_it)
{
    std::vector<drone_record*> team = make_team(make_task(1, 1), 153, {917, 917, 917});
    test_support::add_route(team[0], {{10, 1 << 24, 1 << 24, 0, 2160}, {14, (1 << 24) + 50000, 1 << 24, 0, 2160}});
    for (drone_record* d : team)
        perform_action_states(d);
    // The arrival is called directly, so the type 14 waypoint is made current by hand and nobody
    // has to walk the 50000 units to it.
    team[0]->current_waypoint = get_next_waypoint(team[0]->first_waypoint);
    perform_leader_waypoint_arrival(team[0]);
    for (drone_record* d : team) {
        EXPECT_TRUE(get_human_record(d)->flags & human_flag_wants_to_board);
        EXPECT_EQ(get_human_record(d)->action_state, 1);
    }
    // Even after 8000 clock units an update must neither end the idling nor move the leader on to
    // another waypoint.
    step(2000);
    update_human(team[0]);
    EXPECT_EQ(get_human_record(team[0])->action_state, 1);
    EXPECT_EQ(team[0]->current_waypoint, get_next_waypoint(team[0]->first_waypoint));
}

TEST_F(humans, a_non_human_waypoint_type_is_fatal)
{
    drone_record* d = make_drone(make_task(1, 1), 917);
    test_support::add_route(d, {{3, 0, 0, 0, 0}});
    d->current_waypoint = d->first_waypoint;
    // The text is matched as a regular expression, so the parentheses are escaped. The 3 is the
    // waypoint's type.
    EXPECT_EXIT(perform_leader_waypoint_arrival(d), failed, "Leader reached NON-HUMAN waypoint! \\(3\\)");
}
