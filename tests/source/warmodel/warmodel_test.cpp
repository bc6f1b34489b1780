// tests/source/warmodel/warmodel_test.cpp
#include "source/warmodel/warmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;

namespace {

// 4194304 units, so a drone made for sector 5 stands at 5 * 4194304 + 1000 = 20972520 on that
// axis.
constexpr int32_t sector = 1 << 22;

// The tests drive the grid mostly through the map calls that place, move and remove objects, then
// read the sector records and the global counters.
struct war_model_grid : testing::Test {
    test_support::drone_shapes shapes;

    void SetUp() override
    {
        test_support::start_war_model_grid();
        // The counters are globals that outlast a test, and the tests compare them with absolute
        // values.
        allied_war_model_sectors_used = enemy_war_model_sectors_used = 0;
        max_allied_war_model_sectors_used = max_enemy_war_model_sectors_used = 0;
    }

    // A drone of a new task of the side and type in sector (sx, sy), of the class, in the map.
    static drone_record* drone(int32_t side, int32_t cls, int32_t sx = 5, int32_t sy = 6, int32_t type = 1)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(side, type), 0, sx * sector + 1000,
                                                   sy * sector + 1000, 1000);
        // The class has to be set before placing, since it decides which list of the sector record
        // takes the drone.
        d->drone_class = cls;
        place_mobile_object(&d->object);
        return d;
    }

    // Counts how often the drone's handle stands in one list. It reads every entry, not just the
    // first air_count or ground_count, so a duplicate or a leftover shows up. A null record gives
    // 0.
    static int32_t listed(const war_model_sector_side* record, const drone_record* d, bool air)
    {
        int32_t n = 0;
        for (int32_t i = 0; record && i < war_model_list_size; i++)
            n += (air ? record->air_list[i] : record->ground_list[i]) == &d->own_handle;
        return n;
    }
};

TEST_F(war_model_grid, the_map_callbacks_place_move_and_remove_a_drone)
{
    drone_record* d = drone(1, 2);
    EXPECT_EQ(listed(get_war_model_sector_side(5, 6, 1), d, true), 1);
    // One whole sector in x takes the drone from (5, 6) to (6, 6). It was the only one there, so
    // the old record is released.
    move_mobile_object(&d->object, sector, 0, 0);
    EXPECT_EQ(get_war_model_sector_side(5, 6, 1), nullptr);
    EXPECT_EQ(listed(get_war_model_sector_side(6, 6, 1), d, true), 1);
    remove_mobile_object(&d->object);
    EXPECT_EQ(get_war_model_sector_side(6, 6, 1), nullptr);
    EXPECT_EQ(number_active_warmodel_sectors, 0);
    EXPECT_EQ(allied_war_model_sectors_used, 0);
    // The peak stays at 1 across the move, which means the old record is given back before the new
    // one is taken.
    EXPECT_EQ(max_allied_war_model_sectors_used, 1);
}

TEST_F(war_model_grid, the_pool_hands_out_2000_records_and_searches_on_from_the_last)
{
    for (int32_t i = 0; i < war_model_pool_size; i++)
        ASSERT_EQ(get_next_war_model_sector_side(), &warmodel_sector_pool[i]);
    // The search position now stands past the last slot, so the next request has to wrap round to
    // the start.
    EXPECT_EQ(last_position, war_model_pool_size);
    release_war_model_sector_side(&warmodel_sector_pool[7], 0, 0);
    release_war_model_sector_side(&warmodel_sector_pool[3], 0, 0);
    // Slot 3 was released after slot 7 but is found first, because the pool is searched by
    // position. The search position then becomes 3 + 1 = 4, and the next request goes on to 7.
    EXPECT_EQ(get_next_war_model_sector_side(), &warmodel_sector_pool[3]);
    EXPECT_EQ(last_position, 4);
    EXPECT_EQ(get_next_war_model_sector_side(), &warmodel_sector_pool[7]);
    // The pool is full again. The exit happens in a child process, so the pool here stays as it
    // was for the checks below.
    EXPECT_EXIT(get_next_war_model_sector_side(), testing::ExitedWithCode(255),
                "War model: Out of storage space, need more that 2000 slots\n");
    // Releasing no record at a sector on the map is accepted and does nothing.
    release_war_model_sector_side(nullptr, 63, 63);
    // Sector indices run from 0 to 63, so these miss the map below in x, above in y and above in
    // x.
    for (auto at : {std::pair{-1, 0}, {0, 64}, {64, 3}})
        EXPECT_EXIT(release_war_model_sector_side(&warmodel_sector_pool[0], at.first, at.second),
                    testing::ExitedWithCode(255), "War model: Trying to release sector data that's outside the map");
}

TEST_F(war_model_grid, a_record_with_radar_cover_outlives_its_last_drone)
{
    drone_record* d = drone(2, 3);
    war_model_sector_side* record = get_war_model_sector_side(5, 6, 2);
    ASSERT_NE(record, nullptr);
    // A newly taken record starts without radar cover.
    EXPECT_EQ(record->radar_floors[2][1], no_radar_cover);
    target_handle radar{};
    radar.type = target_kind_fixed_point;
    // An early-warning owner keeps the record in use even when both of its lists are empty.
    record->ewr_owner = &radar;
    remove_mobile_object(&d->object);
    EXPECT_EQ(get_war_model_sector_side(5, 6, 2), record);
    EXPECT_EQ(record->ground_count, 0);
    EXPECT_EQ(enemy_war_model_sectors_used, 1);
    // Clearing the owner does not release the record by itself. That is decided when a drone is
    // removed, so one is placed and removed again. It also drops the pointer to the local handle.
    record->ewr_owner = nullptr;
    place_mobile_object(&d->object);
    remove_mobile_object(&d->object);
    EXPECT_EQ(get_war_model_sector_side(5, 6, 2), nullptr);
    EXPECT_EQ(record->in_use, 0);
    EXPECT_EQ(enemy_war_model_sectors_used, 0);
}

TEST_F(war_model_grid, the_51st_air_drone_is_counted_and_the_player_takes_entry_0)
{
    std::vector<drone_record*> air;
    for (int32_t i = 0; i < 51; i++)
        air.push_back(drone(1, 2));
    war_model_sector_side* record = get_war_model_sector_side(5, 6, 1);
    // The count goes past the 50 list entries: the 51st drone is counted but has no entry.
    EXPECT_EQ(record->air_count, 51);
    EXPECT_EQ(listed(record, air[50], true), 0);
    for (int32_t i = 0; i < 50; i++)
        EXPECT_EQ(record->air_list[i], &air[i]->own_handle);

    // Removing a listed drone at a count of 50 or more rebuilds the list from the map.
    remove_mobile_object(&air[3]->object);
    EXPECT_EQ(record->air_count, 50);
    // The rebuild gives the freed place to the drone that was counted but unlisted.
    EXPECT_EQ(listed(record, air[50], true), 1);
    EXPECT_EQ(listed(record, air[3], true), 0);

    drone_record* player = drone(1, 2);
    // Whether a drone is the player's is checked when it is placed, so it has to be taken off the
    // map and placed again after this is set.
    user_drone = player;
    remove_mobile_object(&player->object);
    place_mobile_object(&player->object);
    EXPECT_EQ(record->air_count, 51);
    // The list already held 50 drones, yet the player still gets an entry, and it is the first
    // one.
    EXPECT_EQ(record->air_list[0], &player->own_handle);
    user_drone = nullptr;
}

TEST_F(war_model_grid, placing_rules)
{
    // Classes 1 and 2 go to the air list, 3 and 9 to the ground list. Classes 6 and 0 take a
    // record but enter neither list. Task type 20 and side 0 leave no record at all.
    struct {
        int32_t side, cls, type;
        bool record, air, ground;
    } cases[] = {
        {1, 1, 1, true, true, false},   {2, 2, 1, true, true, false},   {1, 3, 1, true, false, true},
        {2, 9, 1, true, false, true},   {1, 6, 1, true, false, false},  {2, 0, 1, true, false, false},
        {1, 2, 20, false, false, false}, {0, 2, 1, false, false, false},
    };
    // Each case gets its own column, so no record is shared between them.
    int32_t sx = 0;
    for (const auto& c : cases) {
        drone_record* d = drone(c.side, c.cls, sx, 9, c.type);
        // Side 0 has no record of its own to ask for, so side 1 is checked instead.
        const war_model_sector_side* record = get_war_model_sector_side(sx, 9, c.side ? c.side : 1);
        EXPECT_EQ(record != nullptr, c.record) << sx;
        EXPECT_EQ(listed(record, d, true), c.air ? 1 : 0) << sx;
        EXPECT_EQ(listed(record, d, false), c.ground ? 1 : 0) << sx;
        sx++;
    }
    // Side value 3 is placed as allied; it is never removed.
    drone_record* both = drone(1, 2, 40, 40);
    remove_mobile_object(&both->object);
    // Setting every bit of the side field turns side 1 into 3. The drone is off the map at this
    // point, so the change takes effect with the next placing.
    both->object.flags |= instance_side_mask;
    place_mobile_object(&both->object);
    EXPECT_EQ(listed(get_war_model_sector_side(40, 40, 1), both, true), 1);
    remove_mobile_object(&both->object);
    EXPECT_EQ(listed(get_war_model_sector_side(40, 40, 1), both, true), 1);
}

TEST_F(war_model_grid, a_drone_placed_off_the_map_is_killed)
{
    drone_record* d = drone(1, 3);
    // Called directly with sector indices one past the last column here, and one before the first
    // row below. The drone's own position stays on the map.
    place_drone_in_war_model_sector(d, 64, 3);
    EXPECT_EQ(d->dead, 1);
    drone_record* e = drone(1, 3, 7, 7);
    place_drone_in_war_model_sector(e, 2, -1);
    EXPECT_EQ(e->dead, 1);
}

TEST_F(war_model_grid, inconsistent_removals_change_nothing)
{
    drone_record* d = drone(1, 3);
    war_model_sector_side* record = get_war_model_sector_side(5, 6, 1);
    // An empty ground list with the record kept by its air list.
    drone_record* a = drone(1, 2);
    // The ground drone keeps the record in use while the air list empties. The second call finds a
    // count of 0 and must leave it there instead of taking it to -1.
    remove_drone_from_war_model_sector(a, 5, 6);
    remove_drone_from_war_model_sector(a, 5, 6);
    EXPECT_EQ(record->air_count, 0);
    EXPECT_EQ(record->ground_count, 1);
    // No record on that side there.
    remove_drone_from_war_model_sector(d, 30, 30);
    EXPECT_EQ(get_war_model_sector_side(30, 30, 1), nullptr);
    EXPECT_EQ(record->ground_count, 1);
}

TEST_F(war_model_grid, three_hundred_ground_drones_leave_the_record_released)
{
    std::vector<drone_record*> ground;
    // 300 is well beyond the 50 list entries and also beyond 255, where a count held in one byte
    // would wrap to 44.
    for (int32_t i = 0; i < 300; i++)
        ground.push_back(drone(2, 3, 20, 21));
    war_model_sector_side* record = get_war_model_sector_side(20, 21, 2);
    EXPECT_EQ(record->ground_count, 300);
    for (drone_record* d : ground)
        remove_mobile_object(&d->object);
    // The record is released only if the count comes back to exactly 0 after all the removals,
    // including those of drones that never had an entry.
    EXPECT_EQ(get_war_model_sector_side(20, 21, 2), nullptr);
    EXPECT_EQ(number_active_warmodel_sectors, 0);
}

// After every step of a seeded run the records agree with a recount of the map.
TEST_F(war_model_grid, the_grid_follows_drones_moving_dying_and_crossing_sectors)
{
    uint32_t seed = 12345;
    // A linear congruential generator. The low bits of such a sequence repeat after short periods,
    // so the lowest eight are dropped before the remainder is taken.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // Class 6 is left out because it enters neither list.
    const int32_t classes[] = {1, 2, 3, 4, 5, 7, 8, 9};
    std::vector<drone_record*> drones;
    for (int32_t i = 0; i < 300; i++)
        drones.push_back(drone(1 + static_cast<int32_t>(next(2)), classes[next(8)], 10 + static_cast<int32_t>(next(3)),
                               10 + static_cast<int32_t>(next(3))));
    for (int32_t step = 0; step < 60; step++) {
        for (drone_record* d : drones) {
            // A drone removed in an earlier step has no map list and sits out the rest of the run.
            if (!d->object.map_list)
                continue;
            if (next(100) == 0) {
                remove_mobile_object(&d->object);
                continue;
            }
            // Gives a shift from -sector up to sector - 1, so a move crosses at most one sector
            // border on each axis.
            const int32_t dx = static_cast<int32_t>(next(2 * sector)) - sector;
            const int32_t dy = static_cast<int32_t>(next(2 * sector)) - sector;
            // Keeps the drones within sectors 8 to 14 on both axes. A move that would leave this
            // area is skipped for the step.
            if (d->position.x + dx < 8 * sector || d->position.x + dx >= 15 * sector ||
                d->position.y + dy < 8 * sector || d->position.y + dy >= 15 * sector)
                continue;
            move_mobile_object(&d->object, dx, dy, 0);
        }
        // An empty string means the records match the recount. Checking after each step pins a
        // mismatch to the step that caused it.
        ASSERT_EQ(test_support::war_model_grid_fault(drones), "") << step;
    }
}

} // namespace
