// tests/source/warmodel/combat_step_test.cpp
#include <gtest/gtest.h>

#include <cmath>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;

struct combat_step : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        test_support::start_war_model_grid();
        num_frames = 0;
        game_clock_time = 1000;
    }

    static drone_record* drone(int32_t side, int32_t cls, int32_t number = 0)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(side, 1), 0, 12 * sector, 12 * sector, 256000);
        d->drone_class = cls;
        d->number_in_task = number;
        d->flags |= drone_flag_armed | drone_flag_start_speed;
        d->driver = -1;
        d->start_time = 0;
        place_mobile_object(&d->object);
        return d;
    }
};

TEST_F(combat_step, a_human_searches_on_its_frame_and_fires_off_it)
{
    drone_record* target = drone(2, 3);
    for (int32_t frame = 0; frame < 8; frame++) {
        drone_record* d = drone(1, 9, 6);
        d->target = &target->own_handle;
        num_frames = frame;
        // Humans fire through their own actions: on their frame the search step ends it.
        EXPECT_EQ(update_drone_combat_systems(d), frame % 4 == 2 ? 0 : 2) << frame;
    }
}

TEST_F(combat_step, who_takes_part)
{
    drone_record* d = drone(1, 2);
    d->position.z = 0;
    EXPECT_EQ(update_drone_combat_systems(d), 0);          // an aircraft on the ground, on its frame
    drone_record* unarmed = drone(1, 9);
    unarmed->flags &= ~drone_flag_armed;
    EXPECT_EQ(update_drone_combat_systems(unarmed), 0);
    drone_record* both = drone(1, 9);
    both->object.flags |= instance_side_mask;
    EXPECT_EQ(update_drone_combat_systems(both), 0);
}

TEST_F(combat_step, a_destroyed_target_is_released)
{
    drone_record* target = drone(2, 3);
    drone_record* d = drone(1, 9, 1);
    d->target = &target->own_handle;
    d->flags |= drone_flag_attacking;
    target->object.flags |= instance_destroyed;
    EXPECT_EQ(update_drone_combat_systems(d), 0);
    EXPECT_EQ(d->target, nullptr);
    EXPECT_FALSE(d->flags & drone_flag_attacking);
}

TEST_F(combat_step, after_a_leader_that_found_nothing_its_members_are_skipped)
{
    drone_record* target = drone(2, 3);
    // A leader on its frame that searches and finds nothing (1), and one that takes no part (0).
    for (int32_t armed = 1; armed >= 0; armed--) {
        drone_record* leader = drone(1, 4);
        if (!armed)
            leader->flags &= ~drone_flag_armed;
        drone_record* member = create_simple_drone(leader);
        member->drone_class = 9;
        member->number_in_task = 1;
        member->flags |= drone_flag_armed;
        member->target = &target->own_handle;
        target->object.flags |= instance_destroyed;
        update_warring_drones();
        EXPECT_EQ(member->target == nullptr, armed == 0) << armed;
        target->object.flags &= ~instance_destroyed;
    }
}

TEST_F(combat_step, class_0_and_a_class_6_shot_are_fatal)
{
    drone_record* target = drone(2, 3);
    drone_record* unknown = drone(1, 0);
    EXPECT_EXIT(update_drone_combat_systems(unknown), testing::ExitedWithCode(255), "Drone has not had its class defined");
    drone_record* odd = drone(1, 6, 1);
    odd->target = &target->own_handle;
    EXPECT_EXIT(update_drone_combat_systems(odd), testing::ExitedWithCode(255), "Drone with illegal class trying to fire\\.");
}

// A bomber at 1,000 ft and 400 kt over flat ground: its time to a ground target ahead is d / v,
// its bomb's fall from 400 ft (1,000 less the 600 ft a Tactical Bombing aircraft keeps) 5 s.
struct bombing : combat_step {
    static constexpr int32_t bomb = 100, mk82 = 30, speed = 400 * 432, altitude = 1000 * 256;

    void SetUp() override
    {
        combat_step::SetUp();
        // A free-fall store: dropped from the drone in pairs.
        weapons_data[bomb] = weapons_data[mk82];
        weapons_data[bomb].category = 6;
    }
    void TearDown() override
    {
        weapons_data[bomb] = {};
    }

    // Off its search frame, so that only the firing rule runs.
    static drone_record* bomber(int32_t task_type)
    {
        drone_record* d = drone(1, 2, 1);
        set_task_type(d->task, task_type);
        d->position.z = altitude;
        d->speed = speed;
        d->weapon_slots[0] = {4, 0, bomb};
        check_drone_weapon_supply(d);
        return d;
    }
};

TEST_F(bombing, a_bomb_is_released_closing_within_a_tenth_of_a_second_of_its_fall_time)
{
    // The fall time the rule must meet: sqrt(2h / g) from 400 ft at 32 ft/s2.
    ASSERT_DOUBLE_EQ(std::sqrt(2 * 400.0 / 32.0), 5.0);
    struct {
        int32_t task_type;
        double before, now;     // seconds to the target at the last step and at this one
        bool released, kept;
    } cases[] = {
        {14, 6.0, 5.05, true, false},
        {14, 6.0, 4.95, true, false},
        {14, 6.0, 5.15, false, true},   // not yet
        {14, 6.0, 4.85, false, true},   // passed the window: no bomb, the target stays
        {14, 4.95, 5.05, false, false}, // moving away: the target is dropped
        {13, 6.0, 5.05, false, true},   // a strategic bomber keeps its height: 7.9 s of fall
    };
    for (const auto& c : cases) {
        drone_record* d = bomber(c.task_type);
        drone_record* target = drone(2, 3);
        move_mobile_object(&target->object, static_cast<int32_t>(std::lround(c.now * speed)), 0, 0);
        d->target = &target->own_handle;
        d->time_to_target = c.before;
        EXPECT_EQ(update_drone_combat_systems(d), 2);
        EXPECT_EQ(d->weapon_slots[0].load, c.released ? 2 : 4) << c.task_type << " " << c.before << " " << c.now;
        EXPECT_EQ(d->target != nullptr, c.kept) << c.task_type << " " << c.before << " " << c.now;
        EXPECT_NEAR(d->time_to_target, c.now, 1e-5);
        remove_mobile_object(&target->object);
    }
}

} // namespace
