// tests/library/3dvisual/terrlos_test.cpp
#include "library/3dvisual/terrlos.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/terrain.h"

using namespace skarn;

namespace {

// A ridge 2,000 units high from x = 5,000 to 6,500, flat ground at 0 elsewhere; every query kept.
std::vector<int32_t> queried_x;
int32_t ridge(int32_t x, int32_t)
{
    queried_x.push_back(x);
    return x >= 5000 && x <= 6500 ? 2000 : 0;
}

struct terrain_los : testing::Test {
    void SetUp() override
    {
        max_terrain_elevation = 2000;
        queried_x.clear();
        set_los_height_seam(ridge);
    }
    void TearDown() override { set_los_height_seam(nullptr); }
};

TEST_F(terrain_los, takes_no_sample_with_both_ends_above_the_highest_terrain)
{
    int32_t a[3] = {0, 0, 2001}, b[3] = {8000, 0, 2001}, out[3] = {7, 7, 7};
    EXPECT_EQ(terrain_los_clear(a, b, 3), 1);
    EXPECT_EQ(terrain_weighted_los_clear_position(a, b, out, 4), 1);
    EXPECT_TRUE(queried_x.empty());
    EXPECT_EQ(out[0], 7);
    // One end at the highest terrain: the samples are taken, short of the ridge and of p2.
    int32_t c[3] = {4500, 0, 2000};
    EXPECT_EQ(terrain_los_clear(a, c, 3), 1);
    EXPECT_EQ(queried_x, (std::vector<int32_t>{0, 562, 1124, 1686, 2248, 2810, 3372, 3934}));
}

TEST_F(terrain_los, finds_a_ridge_in_the_second_half_and_reports_the_sample_before_it)
{
    int32_t a[3] = {0, 0, 1000}, b[3] = {8000, 0, 1000};
    int32_t out[3] = {};
    EXPECT_EQ(terrain_los_clear(a, b, 3), 0);
    EXPECT_EQ(terrain_los_clear_position(a, b, out, 3), 0);
    EXPECT_EQ(out[0], 4000);
    EXPECT_EQ(out[2], 1000);

    queried_x.clear();
    EXPECT_EQ(terrain_weighted_los_clear_position(a, b, out, 3), 0);
    // Eight fine samples over the first eighth, then the coarse ones from 1,000 up to the ridge.
    EXPECT_EQ(queried_x, (std::vector<int32_t>{0, 125, 250, 375, 500, 625, 750, 875, 1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(out[0], 4000);
    EXPECT_EQ(terrain_weighted_los_clear(a, b, 3), 0);

    // Above the ridge top the line is clear, and out is left alone.
    a[2] = b[2] = 2000;
    out[0] = -1;
    EXPECT_EQ(terrain_los_clear_position(a, b, out, 3), 1);
    EXPECT_EQ(terrain_weighted_los_clear_position(a, b, out, 4), 1);
    EXPECT_EQ(out[0], -1);
}

TEST_F(terrain_los, stops_at_a_first_point_under_the_terrain_and_samples_only_it_with_no_shift)
{
    int32_t under[3] = {5500, 3, 100}, far[3] = {9000, 3, 100};
    int32_t out[3] = {};
    EXPECT_EQ(terrain_los_clear_position(under, far, out, 3), 0);
    EXPECT_EQ(out[0], 5500);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(terrain_weighted_los_clear_position(under, far, out, 3), 0);
    EXPECT_EQ(out[0], 5500);

    // n = 0: p1 alone, whatever lies beyond it.
    int32_t a[3] = {0, 0, 1000}, b[3] = {8000, 0, 1000};
    queried_x.clear();
    EXPECT_EQ(terrain_los_clear(a, b, 0), 1);
    EXPECT_EQ(terrain_weighted_los_clear(a, b, 0), 1);
    EXPECT_EQ(queried_x, (std::vector<int32_t>{0, 0}));
}

TEST_F(terrain_los, steps_between_far_ends_without_overflow)
{
    // Ends at opposite extremes: the differences do not fit 32 bits.
    int32_t a[3] = {INT32_MIN, 0, 1000}, b[3] = {INT32_MAX, 0, 1000};
    EXPECT_EQ(terrain_los_clear(a, b, 1), 1);
    EXPECT_EQ(queried_x, (std::vector<int32_t>{INT32_MIN, -1}));
}

} // namespace
