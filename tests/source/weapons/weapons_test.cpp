// tests/source/weapons/weapons_test.cpp
// The weapons' services the drones use: the timing of shots and acquisitions, the radar shapes.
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
    const weapon_record& gun = weapons_data[21];
    ASSERT_TRUE(gun.flags & 1);
    struct {
        int32_t level, count, base;
    } fire[] = {
        {9, 1, gun.fire_interval}, {9, gun.burst_length, gun.burst_interval},
        {11, 1, gun.fire_interval * 80 / 100},
        // Level 11 bursts are 120 % as long.
        {11, gun.burst_length, gun.fire_interval * 80 / 100}, {11, gun.burst_length * 6 / 5, gun.burst_interval * 80 / 100},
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
