// tests/source/warmodel/cap_test.cpp
#include "source/warmodel/cap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/os/file.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/ewr.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "tests/support/file_tree.h"
#include "tests/support/mission_builder.h"
#include "tests/support/zone_files.h"
#include "tests/support/war_model_grid.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;
// The owner bits of a drone's 3D instance, as every radar drone of a flight carries them.
constexpr uint32_t drone_owned = 1u << 6;
constexpr int32_t feet = 256;
constexpr int32_t cap_weapon = 30;
constexpr int32_t weapon_range = 1555456;               // one nautical mile
constexpr int32_t reach = weapon_range * 3 / 2;

// An allied radar of shape 46 in the middle of sector (20, 30), as the war model keeps a radar
// drone: a handle on a 3D object that can be destroyed. The map is allied west of sector 32 and
// enemy from there on, sea level throughout.
struct cap_system : testing::Test {
    test_support::drone_shapes shapes;
    file_tree tree;
    viewpoint radar_at{};
    object_3d_instance radar_object{};
    target_handle radar{};

    void SetUp() override
    {
        test_support::zone_files zone;
        zone.write(tree);
        register_read_only_path(tree.root.c_str());
        std::strcpy(shapes.record.war_zone_directory, "zone\\");
        initialise_terrain();
        set_null_first_task();                              // each test's own mission only
        test_support::start_war_model_grid();
        for (int32_t x = 0; x < 64; x++)
            for (int32_t y = 0; y < 64; y++)
                gameplay_data[x][y].side = x < 32 ? 1 : 2;
        radar_at.x = 20 * sector + sector / 2;
        radar_at.y = 30 * sector + sector / 2;
        radar_object.shape = 46;
        radar_object.world = &radar_at;
        radar_object.flags = drone_owned;
        radar.type = target_kind_mobile_object;
        radar.object = &radar_object;
        insert_radar_in_war_model(20, 30, &radar);
        weapons_data[cap_weapon].max_range = weapon_range;
        game_clock_time = 1000;
    }

    // An aircraft of a task, in the map at a world position.
    static drone_record* aircraft(task_record* task, int32_t x, int32_t y, int32_t z)
    {
        drone_record* d = test_support::make_drone(task, 0, x, y, z);
        d->drone_class = 2;
        place_mobile_object(&d->object);
        return d;
    }
    static drone_record* intruder(int32_t x, int32_t y, int32_t z)
    {
        return aircraft(test_support::make_task(2, 1), x, y, z);
    }
    static void move(drone_record* d, int32_t x, int32_t y, int32_t z) { set_mobile_object(&d->object, x, y, z); }

    // An allied patrol aircraft at (20, 29) sectors flying north along x = 20 sectors, seeing one
    // sector about itself, armed with the one weapon.
    static drone_record* fighter(task_record* task)
    {
        drone_record* d = aircraft(task, 20 * sector, 29 * sector, 5000 * feet);
        test_support::add_route(d, {{1, 20 * sector, 28 * sector, 5000 * feet}, {1, 20 * sector, 32 * sector, 5000 * feet}});
        d->previous_waypoint = d->first_waypoint;
        d->current_waypoint = d->first_waypoint->next;
        d->attention_level = sector;
        d->speed = 400 * 432;
        d->flags |= drone_flag_armed | drone_flag_one_weapon;
        d->current_weapon_type = cap_weapon;
        return d;
    }
    static bool listed(const drone_record* d)
    {
        for (int32_t i = 0; i < allied_target_count; i++)
            if (allied_target_list[i] == &d->own_handle)
                return true;
        return false;
    }
};

} // namespace

TEST_F(cap_system, set_up_numbers_each_sides_patrol_and_scans_once)
{
    task_record* allied = test_support::make_task(1, 15);
    task_record* enemy = test_support::make_task(2, 15);
    drone_record* a0 = fighter(allied);
    drone_record* a1 = fighter(allied);
    drone_record* e0 = aircraft(enemy, 40 * sector, 30 * sector, 5000 * feet);
    drone_record* other = intruder(22 * sector, 30 * sector, 5000 * feet);
    allied_CAP_data.spare_word = 7;
    allied_CAP_data.assigned_targets[1] = &other->own_handle;
    initialise_CAP_system();
    EXPECT_EQ(allied_CAP_data.count, 2);
    EXPECT_EQ(enemy_CAP_data.count, 1);
    EXPECT_EQ(allied_CAP_data.spare_word, 0);
    EXPECT_EQ(allied_CAP_data.assigned_targets[1], nullptr);
    EXPECT_EQ(a0->cap_index, 0);
    EXPECT_EQ(a1->cap_index, 1);
    EXPECT_EQ(e0->cap_index, 0);
    EXPECT_EQ(other->cap_index, not_a_cap_aircraft);
    EXPECT_EQ(last_scan_time, 1000);
    // The enemy patrol aircraft over enemy ground is no intruder; the other is listed.
    EXPECT_EQ(allied_target_count, 1);
    EXPECT_TRUE(listed(other));
    EXPECT_EQ(enemy_target_count, 0);
}

TEST_F(cap_system, every_set_up_fault_and_a_stray_caller_are_fatal)
{
    // The patrol tasks of each mission, by side, with their drones.
    struct { std::vector<int32_t> sides; int32_t drones; const char* text; } cases[] = {
        {{1, 1}, 1, "More than one allied CAP task present"},
        {{2, 2}, 1, "More than one enemy CAP task present"},
        {{3}, 1, "Combat Air Patrol not on either side"},
        {{0}, 1, "Combat Air Patrol not on either side"},
        {{1}, 21, "Too many drones in allied CAP task, limit 20"},
        {{2}, 21, "Too many drones in enemy CAP task, limit 20"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                for (int32_t side : c.sides) {
                    task_record* task = test_support::make_task(side, 15);
                    for (int32_t i = 0; i < c.drones; i++)
                        test_support::make_drone(task);
                }
                initialise_CAP_system();
                std::exit(0);
            },
            testing::ExitedWithCode(255), c.text);
    drone_record* stray = fighter(test_support::make_task(1, 1));
    EXPECT_EXIT(cap_drone_aquire_target(stray), testing::ExitedWithCode(255),
                "Non-CAP drone trying to get target from CAP system");
}

TEST_F(cap_system, the_scan_lists_only_intruders_seen_above_the_floor_over_own_ground)
{
    // A second radar at the front, whose cover reaches over enemy ground.
    ground_object_entry front{};
    set_ground_object_field(&front, ground_object_shape_field, 46);
    const int32_t front_at[3] = {30 * sector + sector / 2, 30 * sector + sector / 2, 0};
    insert_radar_in_war_model(30, 30, designate_ground_target(&front, front_at));
    initialise_CAP_system();
    drone_record* high = intruder(22 * sector, 30 * sector, 5000 * feet);
    drone_record* low = intruder(22 * sector, 31 * sector, 400 * feet);         // floor 500 ft
    drone_record* at_floor = intruder(19 * sector, 30 * sector, 500 * feet);
    drone_record* beyond = intruder(33 * sector, 30 * sector, 5000 * feet);     // seen, over enemy ground
    drone_record* uncovered = intruder(5 * sector, 5 * sector, 5000 * feet);
    ASSERT_LT(get_allied_EWR_floor(33 * sector, 30 * sector), 5000 * feet);
    do_cap_scan();
    EXPECT_TRUE(listed(high));
    EXPECT_FALSE(listed(low));
    EXPECT_FALSE(listed(at_floor));
    EXPECT_FALSE(listed(beyond));
    EXPECT_FALSE(listed(uncovered));
    EXPECT_EQ(allied_target_count, 1);

    // An intruder flying the length of the cover below every floor it crosses is never listed.
    for (int32_t x = 14; x <= 26; x++) {
        move(low, x * sector + 7, 30 * sector + sector / 3, 400 * feet);
        do_cap_scan();
        EXPECT_FALSE(listed(low)) << "sector " << x;
    }
    // With the radar destroyed nothing is listed at all.
    radar_object.flags |= instance_destroyed;
    do_cap_scan();
    EXPECT_EQ(allied_target_count, 0);
}

TEST_F(cap_system, the_list_holds_40_and_is_scanned_at_most_once_per_2000_ticks)
{
    initialise_CAP_system();
    std::vector<drone_record*> many;
    for (int32_t i = 0; i < 41; i++)
        many.push_back(intruder(21 * sector + i * 1000, 30 * sector, 5000 * feet));
    do_cap_scan();
    EXPECT_EQ(allied_target_count, 40);
    EXPECT_FALSE(listed(many[40]));
    insert_target_in_allied_cap(&many[40]->own_handle);
    EXPECT_EQ(allied_target_count, 40);

    task_record* patrol = test_support::make_task(1, 15);
    drone_record* f = fighter(patrol);
    initialise_CAP_system();                                // at 1000: the list as it is now
    for (drone_record* d : many)
        move(d, d->position.x, d->position.y, 100 * feet);  // all dive below cover
    game_clock_time = 3000;
    EXPECT_NE(get_allied_CAP_target(f), nullptr);           // the list of 1000 still holds them
    EXPECT_EQ(last_scan_time, 1000);
    game_clock_time = 3001;
    EXPECT_EQ(get_allied_CAP_target(f), nullptr);           // scanned afresh on demand
    EXPECT_EQ(last_scan_time, 3001);
    EXPECT_EQ(allied_target_count, 0);
}

TEST_F(cap_system, the_nearest_intruder_near_the_flight_path_is_assigned_with_bit_9)
{
    task_record* patrol = test_support::make_task(1, 15);
    drone_record* f = fighter(patrol);
    drone_record* nearest_off_path = intruder(17 * sector - 1000, 29 * sector, 5000 * feet);   // 3 sectors off
    drone_record* near_path = intruder(21 * sector + sector / 2, 31 * sector, 5000 * feet);
    drone_record* nearer_path = intruder(21 * sector + sector / 2, 30 * sector + sector / 2, 5000 * feet);
    initialise_CAP_system();
    ASSERT_EQ(allied_target_count, 3);
    cap_drone_aquire_target(f);
    ASSERT_EQ(f->target, &nearer_path->own_handle);
    EXPECT_EQ(allied_CAP_data.assigned_targets[0], &nearer_path->own_handle);
    EXPECT_EQ(f->flags & (drone_flag_cap_target | drone_flag_attacking | drone_flag_retreat),
              drone_flag_cap_target | drone_flag_attacking);
    const int32_t range = get_approx_3d_range(nearer_path->position.x - f->position.x,
                                              nearer_path->position.y - f->position.y, 0);
    EXPECT_EQ(f->reaction_time, 1000 + 1000 * (range / f->speed));
    (void)near_path;
    (void)nearest_off_path;

    // A target found by its own search clears bit 9; a stationary patrol aircraft gets none.
    f->target = nullptr;
    f->flags |= drone_flag_cap_target;
    f->attention_level = 4 * sector;
    cap_drone_aquire_target(f);
    EXPECT_NE(f->target, nullptr);
    EXPECT_EQ(f->flags & drone_flag_cap_target, 0u);
    f->target = nullptr;
    f->attention_level = sector;
    f->speed = 0;
    cap_drone_aquire_target(f);
    EXPECT_EQ(f->target, nullptr);
}

TEST_F(cap_system, an_intruder_lost_below_cover_is_chased_to_its_last_position)
{
    task_record* patrol = test_support::make_task(1, 15);
    drone_record* f = fighter(patrol);
    drone_record* bandit = intruder(21 * sector + sector / 2, 30 * sector + sector / 2, 5000 * feet);
    initialise_CAP_system();
    cap_drone_aquire_target(f);
    ASSERT_EQ(f->target, &bandit->own_handle);

    // Still seen: kept. Below the floor but within reach: kept.
    cap_drone_aquire_target(f);
    EXPECT_EQ(f->target, &bandit->own_handle);
    move(f, bandit->position.x - reach / 2, bandit->position.y, 5000 * feet);
    move(bandit, bandit->position.x, bandit->position.y, 200 * feet);
    cap_drone_aquire_target(f);
    EXPECT_EQ(f->target, &bandit->own_handle);

    // Below the floor and out of reach: a fixed point where it was.
    move(f, 20 * sector, 29 * sector, 5000 * feet);
    cap_drone_aquire_target(f);
    ASSERT_NE(f->target, nullptr);
    ASSERT_EQ(f->target->type, target_kind_fixed_point);
    EXPECT_EQ(f->target->position[0], bandit->position.x);
    EXPECT_EQ(f->target->position[2], 200 * feet);
    EXPECT_NE(f->flags & drone_flag_cap_target, 0u);
    target_handle* point = f->target;
    cap_drone_aquire_target(f);                             // still on the way there
    EXPECT_EQ(f->target, point);

    // On arrival: taken again only within reach with the radar working; a climb above the floor
    // brings it back from anywhere.
    struct { const char* what; int32_t dx; int32_t z; bool destroyed; bool taken; } cases[] = {
        {"within reach", reach / 2, 200 * feet, false, true},
        {"beyond reach", 2 * reach, 200 * feet, false, false},
        {"radar destroyed", reach / 2, 200 * feet, true, false},
        {"climbed above the floor", 3 * reach, 3000 * feet, false, true},
    };
    const int32_t px = point->position[0], py = point->position[1];
    for (auto c : cases) {
        const int32_t at[3] = {px, py, 200 * feet};
        f->target = designate_fixed_point_target(at);
        f->flags |= drone_flag_cap_target;
        radar_object.flags = drone_owned | (c.destroyed ? uint32_t{instance_destroyed} : 0u);
        move(f, px + 1000, py, 5000 * feet);
        move(bandit, px + c.dx, py, c.z);
        target_handle* fixed = f->target;
        cap_drone_aquire_target(f);
        if (c.taken) {
            EXPECT_EQ(f->target, &bandit->own_handle) << c.what;
            EXPECT_EQ(fixed->type, target_kind_none) << c.what << ": the fixed point is freed";
        } else {
            EXPECT_EQ(f->target, nullptr) << c.what;
            EXPECT_EQ(f->flags & drone_flag_cap_target, 0u) << c.what;
        }
    }
}
