// tests/source/drone/human_actions_test.cpp
#include "source/drone/human_actions.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/mobile.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

// Checks how soldiers on foot behave when perform_action_states is run on them step by step:
// fidgeting, taking cover, firing, searching for targets, leaving a helicopter and stopping on
// states that have no code. Each test builds drones near home, sets fields of the human record or
// the drone, moves game_clock_time on by hand and runs a pass. Nothing happens between passes, so
// a timed event shows only in the first pass after its time. The clock, the weapon table, the
// formation table and the cloud cover are globals that the tests write directly. Positions are in
// 1/256 ft.
constexpr int32_t home = 1 << 24;

struct human_actions : testing::Test {
    test_support::drone_shapes shapes;
    void SetUp() override
    {
        initialise_manipulation_data();
        init_human_shared_data();
        frame_time = 0.02;
        // The same 0.02 s step as a fraction of 0x7FFFFFFF. The tests that step the clock by 4
        // ticks match it, at 200 ticks a second.
        delta_time = static_cast<int32_t>(0.02 * 0x7FFFFFFF);
        game_clock_time = 1000;
        // Targets are found through the war model's grid, as in a flight.
        test_support::start_war_model_grid();
    }
    // A soldier of the shape with a weapon of the type, 100 rounds, ranges 0 .. 10,000 ft.
    drone_record* soldier(task_record* task, int32_t shape, int32_t weapon)
    {
        drone_record* d = make_drone(task, shape, home, home);
        d->current_weapon_slot = 0;
        d->current_weapon_type = weapon;
        d->weapon_slots[0] = {100, 0, weapon};
        // Entry 2 is the far limit and entry 3 the near one, in 1/256 ft: 10,000 * 256 =
        // 2,560,000.
        d->weapon_ranges[2] = 2560000;
        d->weapon_ranges[3] = 0;
        return d;
    }
};

// Accepts only a process that exited by itself with a nonzero status; one ended by a signal does
// not count.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

} // namespace

TEST_F(human_actions, a_stretcher_leader_never_fidgets_or_waves)
{
    // Static because the formations table keeps a pointer to it, which would dangle once the test
    // body returned.
    static formation_record three{3, {{0, 0, 0, 988}, {0, -2048, 0, 1013}, {0, -1024, 0, 988}}};
    formations[155] = &three;
    drone_record* leader = make_drone(make_task(1, 1), 0, home, home);
    set_drone_formation_type(leader, 155);
    human_record* h = get_human_record(leader);
    h->flags |= human_flag_wants_to_board;    // stands where it is
    for (int32_t state : {0, 10}) {
        h->action_state = state;
        // 3,000 passes of 4 ticks make 12,000 ticks, about three times the wait after which the
        // ordinary soldier below fidgets.
        for (int32_t i = 0; i < 3000; i++) {
            game_clock_time += 4;
            perform_action_states(leader);
            ASSERT_EQ(h->move_state, 0) << state;
            ASSERT_EQ(h->sequence, h_def(leader)) << state;
        }
    }
    // An ordinary soldier fidgets once its time has come.
    drone_record* d = make_drone(make_task(1, 1), 917, home, home);
    human_record* s = get_human_record(d);
    s->flags |= human_flag_wants_to_board;
    perform_action_states(d);
    game_clock_time += 4001;
    perform_action_states(d);
    EXPECT_EQ(s->move_state, 13);
    EXPECT_EQ(s->sequence, 57);
}

TEST_F(human_actions, a_moving_leader_sends_the_team_into_cover_from_an_enemy_aircraft)
{
    static formation_record two{2, {{0, 0, 0, 916}, {512, -512, 0, 916}}};
    formations[156] = &two;
    task_record* task = make_task(1, 1);
    drone_record* leader = make_drone(task, 0, home, home);
    set_drone_formation_type(leader, 156);
    test_support::add_route(leader, {{10, home, home, 0, 2160}, {10, home, home + 500000, 0, 2160}});
    drone_record* member = leader->first_member;
    member->position = leader->position;
    // The low bits of the flags hold the team index, so the member becomes number 1.
    get_human_record(member)->flags |= 1;
    perform_action_states(leader);
    perform_action_states(member);
    give_order_to_formation(leader, 2);
    human_record* h = get_human_record(leader);

    // No threat: another look 2,000 ticks later.
    game_clock_time += 10;
    perform_action_states(leader);
    EXPECT_EQ(h->action_state, 2);
    EXPECT_EQ(h->check_time, game_clock_time + 2000);

    // An enemy helicopter 4,000 ft away.
    drone_record* heli = make_drone(make_task(2, 1), 0, home + 1024000, home, 25600);
    heli->drone_class = 1;
    // The threat check searches the grid, so the helicopter has to be entered there as well as
    // given a position.
    place_mobile_object(&heli->object);
    // The leader looks again only once its check time has passed; one tick beyond it is enough.
    game_clock_time = h->check_time + 1;
    perform_action_states(leader);
    EXPECT_EQ(h->action_state, 3);
    // The member has had no pass of its own since the order to move, so the leader's pass put it
    // into cover.
    EXPECT_EQ(get_human_record(member)->action_state, 3);
    EXPECT_EQ(h->destination_kind, 2);
    // At 432 units a knot this is 12 kt, against the 5 kt (2160) of the route.
    EXPECT_EQ(h->wanted_speed, 5184);
    // 5,000 ft rounds to no ring of sectors: the check looks only in the leader's own sector, so
    // in the next one the helicopter is no threat.
    move_mobile_object(&heli->object, 1 << 22, 0, 0);
    EXPECT_FALSE(leader_check_for_threats(leader));
}

TEST_F(human_actions, ak47_and_dshk_flashes_show_for_one_step_per_shot)
{
    weapons_data[53].flags = weapons_data[54].flags = 2;
    weapons_data[53].fire_interval = weapons_data[54].fire_interval = 20;
    // Both guns bear all round, up and down.
    for (int32_t weapon : {53, 54}) {
        // Angles are binary, a full turn being 2^32: INT32_MIN is half a turn to either side, and
        // 0x40000000 is 90 degrees up or down.
        weapons_data[weapon].max_heading = INT32_MIN;
        weapons_data[weapon].min_pitch = -0x40000000;
        weapons_data[weapon].max_pitch = 0x40000000;
    }
    initialise_rounds();
    drone_record* heli = make_drone(make_task(2, 1), 0, home + 256000, home, 25600);
    heli->drone_class = 1;
    for (int32_t weapon : {54, 53}) {
        drone_record* d = soldier(make_task(1, 1), 916, weapon);
        check_drone_weapon_supply(d);       // armed with that one weapon
        human_record* h = get_human_record(d);
        // The generated figure holds its weapon with the flash hidden.
        ASSERT_NE(h->item, nullptr);
        ASSERT_NE(h->flash_part, nullptr);
        // Slot 0 of the held item shows the flash and is null while it is hidden. The part itself
        // stays in flash_part, which is why that is set even now.
        object_3d_instance** slots = h->item->sub_objects;
        ASSERT_EQ(slots[0], nullptr);
        perform_action_states(d);
        // The target is handed over directly, so this helicopter needs no place in the grid.
        d->target = &heli->own_handle;
        int32_t shots = 0, shown = 0;
        // 200 passes of 4 ticks are 800 ticks, room for about 40 shots at an interval of 20, well
        // within the 100 rounds.
        for (int32_t i = 0; i < 200; i++) {
            game_clock_time += 4;
            perform_action_states(d);        // a shown flash goes at the start of the step
            // Read after the action pass, so that the difference counts only what make_human_fire
            // adds.
            const int32_t before = number_active_rounds;
            if (make_human_fire(d))
                shots++;
            ASSERT_EQ(number_active_rounds - before, slots[0] ? 1 : 0) << "a flash only with a shot";
            shown += slots[0] != nullptr;
        }
        EXPECT_GT(shots, 10) << weapon;
        // A flash left on for a second step would be counted twice and make shown exceed shots.
        EXPECT_EQ(shown, shots) << weapon;
        initialise_rounds();
    }
}

TEST_F(human_actions, an_infrared_weapon_holds_fire_in_heavy_cloud_and_an_empty_one_stops_the_search)
{
    constexpr int32_t sa7 = 112;
    weapons_data[sa7].seeker = 3;
    drone_record* heli = make_drone(make_task(2, 1), 0, home + 256000, home, 25600);
    heli->drone_class = 1;
    place_mobile_object(&heli->object);
    drone_record* d = soldier(make_task(1, 1), 918, sa7);
    perform_action_states(d);
    d->target = &heli->own_handle;
    for (int32_t cover : {0, 1, 2, 3}) {
        visual_configuration.cloud_cover = cover;
        EXPECT_EQ(human_can_fire(d, sa7), cover < 2) << cover;
    }
    // The cloud cover is global; left at 3 it would go on holding infrared weapons back.
    visual_configuration.cloud_cover = 0;

    d->weapon_slots[0].load = 0;
    EXPECT_FALSE(human_can_fire(d, sa7));
    // Asking whether an empty weapon can fire also clears the armed flag, and that flag is what
    // stops the search below.
    EXPECT_FALSE(get_human_record(d)->flags & human_flag_armed);
    d->target = nullptr;
    d->reaction_time = 0;
    human_acquire_air_or_ground_target(d);
    EXPECT_EQ(d->target, nullptr);
    // Armed, it finds the helicopter.
    get_human_record(d)->flags |= human_flag_armed;
    human_acquire_air_or_ground_target(d);
    EXPECT_EQ(d->target, &heli->own_handle);
}

TEST_F(human_actions, disembark_points_lie_24_ft_right_for_even_and_left_for_odd_team_index)
{
    drone_record* heli = make_drone(make_task(1, 1), 0, home, home);
    // With all three angles zero the helicopter's right is +x and its front +y, so the points can
    // be read straight off the axes.
    get_transformation_matrix(0, 0, 0, heli->position.matrix);
    for (int32_t i = 0; i < 4; i++) {
        drone_record* d = make_drone(make_task(1, 1), 917, home, home);
        human_record* h = get_human_record(d);
        h->flags |= static_cast<uint32_t>(i);
        perform_action_states(d);
        h->vehicle = heli;
        h->action_state = 5;
        // In state 5 the fidget time serves as the wait before stepping out; one tick in the past
        // lets the next pass act.
        h->fidget_time = game_clock_time - 1;
        perform_action_states(d);
        EXPECT_EQ(h->destination[0] - home, i % 2 ? -6144 : 6144) << i;
        // 7 ft ahead of the helicopter's centre, less 1 ft for each index: index 3 gets 1792 - 768
        // = 1024, or 4 ft.
        EXPECT_NEAR(h->destination[1] - home, 1792 - 256 * i, 1) << i;
        EXPECT_EQ(h->destination_kind, 5);
        EXPECT_EQ(h->action_state, 2);
        EXPECT_EQ(h->move_state, 10);
    }
}

TEST_F(human_actions, uncoded_and_unknown_states_stop_with_their_texts)
{
    drone_record* d = make_drone(make_task(1, 1), 917, home, home);
    human_record* h = get_human_record(d);
    struct {
        int32_t state;
        const char* text;
    } cases[] = {{7, "ACTION_REGROUP - uncoded action state"}, {9, "ACTION_NO_MORE - uncoded action state"}, {12, "Unknown action state"}};
    for (auto c : cases) {
        h->action_state = c.state;
        // The call runs in a child process, so its exit leaves this one going and the same soldier
        // serves for the next state. The text is matched against what the child writes to stderr.
        EXPECT_EXIT(perform_action_states(d), failed, c.text);
    }
}
