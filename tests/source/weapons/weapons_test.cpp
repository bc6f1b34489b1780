// tests/source/weapons/weapons_test.cpp
// The weapons' services the drones use: designated handles, the target readers, the timing of
// shots and acquisitions, and the rounds that stand in until they fly.
#include "source/weapons/weapons.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

} // namespace

TEST(target_handles, fixed_points_take_free_slots_until_none_is_left)
{
    const int32_t at[3] = {1 << 22, 2 << 22, 5000};
    target_handle* h = designate_fixed_point_target(at);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, target_kind_fixed_point);
    int32_t p[3];
    get_target_position(h, p);
    EXPECT_EQ(p[0], at[0]);
    EXPECT_EQ(p[2], at[2]);
    EXPECT_EQ(get_target_status(h), 0);
    EXPECT_EQ(get_target_status(nullptr), 1);
    // A freed slot is handed out again.
    release_target_sanely(h);
    EXPECT_EQ(h->type, target_kind_none);
    EXPECT_EQ(designate_fixed_point_target(at), h);
    for (int32_t i = 1; i < target_slots; i++)
        designate_fixed_point_target(at);
    EXPECT_EXIT(designate_fixed_point_target(at), failed, "No target slots left");
}

TEST(target_handles, sector_range_rounds_to_whole_sectors)
{
    constexpr int32_t sector = 4194304;
    vec3d origin{10 * sector + 100, 10 * sector + 100, 0};
    struct {
        int32_t sectors_east, range, in;
    } cases[] = {
        {0, 0, 1}, {1, 0, 0}, {1, sector, 1}, {2, sector, 0},
        {1, sector / 2, 0}, {1, sector / 2 + 1, 1}, {-3, 3 * sector, 1}, {-3, 2 * sector + sector / 2, 0},
    };
    for (auto c : cases) {
        target_handle t{};
        t.type = target_kind_fixed_point;
        t.position[0] = origin.x + c.sectors_east * sector;
        t.position[1] = origin.y;
        EXPECT_EQ(target_in_sector_range(&t, &origin, c.range), c.in) << c.sectors_east << " " << c.range;
    }
}

TEST(weapon_timing, acquire_and_fire_delays_follow_the_forces_level)
{
    struct {
        int32_t level, side, low, high;
    } acquire[] = {{0, 2, 1400, 2399}, {0, 1, 0, 999}, {10, 2, 0, 999}, {7, 2, 500, 1499}};
    for (auto c : acquire) {
        forces_type = c.level;
        for (int32_t i = 0; i < 50; i++) {
            int32_t t = aquire_randomiser(c.side);
            EXPECT_GE(t, c.low) << c.level << " " << c.side;
            EXPECT_LE(t, c.high) << c.level << " " << c.side;
        }
    }
    // The gun fires in bursts: every burst size'th count waits the burst interval.
    const weapon_data_record& gun = weapons_data[21];
    ASSERT_TRUE(gun.flags & 1);
    struct {
        int32_t level, count, base;
    } fire[] = {
        {9, 1, gun.fire_interval}, {9, gun.burst_size, gun.burst_interval},
        {11, 1, gun.fire_interval * 80 / 100},
        // Level 11 bursts are 120 % as long.
        {11, gun.burst_size, gun.fire_interval * 80 / 100}, {11, gun.burst_size * 6 / 5, gun.burst_interval * 80 / 100},
    };
    for (auto c : fire) {
        forces_type = c.level;
        for (int32_t i = 0; i < 20; i++) {
            int32_t t = fire_randomiser(21, c.count, nullptr);
            EXPECT_GE(t, c.base) << c.level << " " << c.count;
            EXPECT_LE(t, c.base + c.base / 2) << c.level << " " << c.count;
        }
    }
    EXPECT_EQ(fire_randomiser(0, 1, nullptr), 0);
    forces_type = 10;
}

TEST(weapon_data, every_type_the_drones_carry_has_a_row)
{
    struct {
        int32_t type, round_class, guidance, kind;
    } cases[] = {
        {7, 1, 0, 0},  {8, 1, 0, 0},  {21, 1, 0, 1}, {23, 2, 3, 3}, {24, 2, 2, 2}, {32, 2, 0, 6},
        {35, 2, 0, 6}, {38, 2, 0, 6}, {67, 2, 0, 6}, {66, 3, 0, 6}, {57, 4, 0, 4}, {16, 5, 0, 4},
    };
    for (auto c : cases) {
        const weapon_data_record& w = weapons_data[c.type];
        EXPECT_EQ(w.round_class, c.round_class) << weapon_names[c.type];
        EXPECT_EQ(w.guidance, c.guidance) << weapon_names[c.type];
        EXPECT_EQ(w.kind, c.kind) << weapon_names[c.type];
        EXPECT_GT(w.fire_interval, 0) << weapon_names[c.type];
    }
    EXPECT_STREQ(weapon_names[67], "L.G.Bomb");
    EXPECT_GT(weapons_data[67].release_value, 0);
}

TEST(radar_shapes, object_is_radar_names_five_shapes_and_drones_ask_it)
{
    for (int32_t shape = 0; shape < 600; shape++) {
        bool radar = shape == 46 || shape == 77 || shape == 111 || shape == 328 || shape == 526;
        EXPECT_EQ(object_is_radar(shape) != 0, radar) << shape;
    }
    test_support::drone_shapes shapes;
    drone_record* site = test_support::make_drone(test_support::make_task(2, 4), 77);
    site->drone_class = 5;
    EXPECT_TRUE(drone_has_radar(site));
    site->dead = 1;
    EXPECT_FALSE(drone_has_radar(site));
    drone_record* truck = test_support::make_drone(test_support::make_task(2, 4), 401);
    truck->drone_class = 3;
    EXPECT_FALSE(drone_has_radar(truck));
    truck->drone_class = 1;
    EXPECT_TRUE(drone_has_radar(truck));
}
