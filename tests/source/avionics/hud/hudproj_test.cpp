// tests/source/avionics/hud/hudproj_test.cpp
#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/trig.h"
#include "source/avionics/hud/hudproj.h"

using namespace skarn;

static constexpr binary_angle degrees(int32_t d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
}

TEST(calculate_rotation_point, turns_anticlockwise_about_the_centre)
{
    initialise_maths_library();
    struct { int32_t x, y, cx, cy; int32_t turn; int32_t ex, ey; } cases[] = {
        {0, 100, 0, 0, 90, -100, 0},            // +y turned a quarter anticlockwise lies on -x
        {0, 100, 0, 0, -90, 100, 0},
        {0, 100, 0, 0, 180, 0, -100},
        {100, 0, 0, 0, 90, 0, 100},
        {-100, 0, 0, 0, 90, 0, -100},
        {0, -100, 0, 0, 90, 100, 0},
        {10, 20, 10, 10, 90, 0, 10},            // about a centre other than the origin
        {0, 0, 0, 0, 37, 0, 0},                 // the centre stays
        {3, 4, 0, 0, 0, 3, 4},
        };
    for (auto c : cases) {
        int32_t x = c.x;
        int32_t y = c.y;
        calculate_rotation_point(&x, &y, c.cx, c.cy, degrees(c.turn));
        EXPECT_NEAR(x, c.ex, 1) << c.x << "," << c.y << " by " << c.turn;
        EXPECT_NEAR(y, c.ey, 1) << c.x << "," << c.y << " by " << c.turn;
    }
}

TEST(calculate_rotation_point, keeps_the_radius_and_truncates_towards_zero)
{
    initialise_maths_library();
    // Every 15 degrees in every quadrant: the result lies on the same circle, at the bearing
    // less the turn, each coordinate the true value truncated towards zero.
    const int32_t r = 10000;    // the bearing comes from a table of 4096 steps an octant
    for (int32_t start = 0; start < 360; start += 15) {
        for (int32_t turn = -180; turn <= 180; turn += 15) {
            const double s = start * M_PI / 180.0;
            int32_t x = static_cast<int32_t>(std::lround(r * std::sin(s)));
            int32_t y = static_cast<int32_t>(std::lround(r * std::cos(s)));
            const double radius = std::hypot(x, y);
            const double b = std::atan2(static_cast<double>(x), static_cast<double>(y)) - turn * M_PI / 180.0;
            calculate_rotation_point(&x, &y, 0, 0, degrees(turn));
            EXPECT_NEAR(x, std::trunc(radius * std::sin(b)), 3) << start << " by " << turn;
            EXPECT_NEAR(y, std::trunc(radius * std::cos(b)), 3) << start << " by " << turn;
        }
    }
}

TEST(calculate_rotation_point, small_points_truncate_to_whole_units)
{
    initialise_maths_library();
    // A sector corner (-2, 5) turned by 45 degrees: (-4.95, 2.12) truncates to (-4, 2).
    int32_t x = -2;
    int32_t y = 5;
    calculate_rotation_point(&x, &y, 0, 0, degrees(45));
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 2);
}
