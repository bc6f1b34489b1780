// tests/source/drone/remote_drones_test.cpp
// Finding a networked game's drones by task and drone number, and the notices that do nothing.
#include "source/drone/remote_drones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/debug/debug.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/warmodel/warmodel.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

struct remote_lookup : testing::Test {
    task_record tasks[2] = {};
    drone_record drones[5] = {};
    void SetUp() override
    {
        std::memset(drones, 0, sizeof drones);
        tasks[0].task_number = 4;
        tasks[1].task_number = 7;
        tasks[0].next = &tasks[1];
        tasks[1].previous = &tasks[0];
        // Task 7: drones 0 and 1; drone 1 leads members 201 and 202.
        drones[0].number_in_task = 0;
        drones[1].number_in_task = 1;
        drones[0].next = &drones[1];
        drones[1].previous = &drones[0];
        tasks[1].first_drone = &drones[0];
        drones[1].first_member = &drones[2];
        drones[2].number_in_task = 201;
        drones[3].number_in_task = 202;
        drones[2].next = &drones[3];
        drones[3].previous = &drones[2];
        // Task 4: one drone numbered 201 itself.
        drones[4].number_in_task = 201;
        tasks[0].first_drone = &drones[4];
        first_planned_task = &tasks[0];
    }
    void TearDown() override { first_planned_task = nullptr; }
};

TEST_F(remote_lookup, a_drone_is_found_by_its_number_or_a_formation_member_by_its_member_number)
{
    struct {
        int32_t task, drone;
        const drone_record* found;
    } cases[] = {
        {7, 1, &drones[1]},
        {7, 0, &drones[0]},
        {7, 201, &drones[2]},   // leader 1 x 100 + 101
        {7, 202, &drones[3]},
        {4, 201, &drones[4]},   // a drone of that number comes before any member
        {7, 203, nullptr},
        {4, 0, nullptr},
        {9, 0, nullptr},        // no such task
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_drone_given_droneid_and_taskid(c.task, c.drone), c.found) << c.task << " " << c.drone;
}

TEST(remote_notices, answer_as_fixed_and_do_nothing_else)
{
    EXPECT_EQ(notify_remote_user_of_kill(1234), 1234);
    EXPECT_EQ(std::string(user_name_for_drone(nullptr)), "not done");
    EXPECT_EQ(check_for_remote_kill(), -1);
    // Outside a networked game no drone is handed to a remote player.
    EXPECT_EQ(allocate_remote_drone(0, 64, 0), 0);
}

// A remote player's drone takes its side from the game mode, out of and back into the war
// model around the change, and its shape.
struct remote_allocation : testing::Test {
    test_support::drone_shapes shapes;
    void TearDown() override
    {
        connection_mode = 0;
        game_mode = 0;
    }
};

TEST_F(remote_allocation, a_remote_drone_s_side_follows_the_game_mode_and_it_takes_the_shape)
{
    task_record* first = test_support::make_task(1, 1);
    task_record* second = test_support::make_task(2, 1);
    test_support::make_drone(first, 64);
    drone_record* d1 = test_support::make_drone(first, 64);
    drone_record* d2 = test_support::make_drone(second, 64);
    d1->number_in_task = 1;
    d2->number_in_task = 1;
    connection_mode = 1;
    struct {
        int32_t mode, position;
        int32_t side;
    } cases[] = {{2, 0, 1}, {3, 1, 1}, {5, 0, 1}, {5, 1, 2}, {4, 0, 2}, {10, 1, 2}};
    for (const auto& c : cases) {
        game_mode = c.mode;
        drone_record* d = c.position ? d2 : d1;
        d->drone_class = 2;     // as an aircraft in the war model, whatever the last shape made it
        ASSERT_EQ(allocate_remote_drone(1, 990, c.position), 1) << c.mode;
        EXPECT_EQ(get_drone_side(d), c.side) << c.mode << " " << c.position;
        // Taken out of the war model and put back on its new side.
        for (int32_t side = 1; side <= 2; side++) {
            const war_model_sector_side* record = get_war_model_sector_side(0, 0, side);
            int32_t listed = 0;
            for (int32_t i = 0; record && i < war_model_list_size; i++)
                listed += record->air_list[i] == &d->own_handle || record->ground_list[i] == &d->own_handle;
            EXPECT_EQ(listed, side == c.side ? 1 : 0) << c.mode << " " << c.position << " side " << side;
        }
        EXPECT_EQ(d->object.shape, 990);
    }
    // No such drone, no such task.
    EXPECT_EQ(allocate_remote_drone(7, 64, 0), 0);
    EXPECT_EQ(allocate_remote_drone(1, 64, 2), 0);
    game_mode = 0;
    EXPECT_DEATH(
        {
            install_debug_log();
            allocate_remote_drone(1, 64, 0);
        },
        "GAME SINGLE PLAYER IN ALLOCATE DRONES");
    EXPECT_DEATH(
        {
            install_debug_log();
            update_remote_weapons(d1, 0);
        },
        "remote drone can't fire weapon requested.");
}

} // namespace
