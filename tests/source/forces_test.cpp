// tests/source/forces_test.cpp
#include "source/forces.h"

#include <gtest/gtest.h>

#include "source/controls.h"

using namespace skarn;

namespace {

// Fields are filled by position, both in read_getters and in the table of cases, so a field moved
// here has to move in both places.
struct row_values {
    int32_t acquire, damage, range, decoy_interval, fire_interval, burst, decoy;
};

row_values read_getters()
{
    return {get_forces_base_acquire_time(),       get_forces_damage_modifier(),       get_forces_range_modifier(),
            get_forces_decoy_interval_modifier(), get_forces_fire_interval_modifier(), get_forces_burst_size_modifier(),
            get_forces_decoy_modifier()};
}

} // namespace

TEST(forces, each_getter_reads_its_column_of_the_level_row_and_out_of_range_levels_the_nearest_row)
{
    // Levels -1 and the lowest int32_t must give the row of level 0, and 12 the row of level 11.
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int.
    struct {
        int32_t level;
        row_values expected;
    } cases[] = {
        {9, {0, 100, 100, 25, 100, 100, 3}},      {10, {0, 105, 110, 20, 90, 110, 2}},
        {11, {0, 110, 120, 15, 80, 120, 1}},      {0, {1400, 40, 40, 110, 118, 55, 12}},
        {6, {400, 80, 75, 40, 106, 85, 6}},       {7, {500, 85, 80, 35, 104, 90, 5}},
        {-1, {1400, 40, 40, 110, 118, 55, 12}},   {12, {0, 110, 120, 15, 80, 120, 1}},
        {-2147483647 - 1, {1400, 40, 40, 110, 118, 55, 12}},
    };
    // The level is a global, so it is put back after the loop. The checks are EXPECTs, which carry
    // on after a failure, so the restore is still reached.
    const int32_t saved = forces_type;
    for (auto c : cases) {
        forces_type = c.level;
        row_values v = read_getters();
        EXPECT_EQ(v.acquire, c.expected.acquire) << c.level;
        EXPECT_EQ(v.damage, c.expected.damage) << c.level;
        EXPECT_EQ(v.range, c.expected.range) << c.level;
        EXPECT_EQ(v.decoy_interval, c.expected.decoy_interval) << c.level;
        EXPECT_EQ(v.fire_interval, c.expected.fire_interval) << c.level;
        EXPECT_EQ(v.burst, c.expected.burst) << c.level;
        EXPECT_EQ(v.decoy, c.expected.decoy) << c.level;
    }
    forces_type = saved;
}
