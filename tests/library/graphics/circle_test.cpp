// tests/library/graphics/circle_test.cpp
#include "library/graphics/circle.h"

#include <gtest/gtest.h>

#include "library/graphics/scan.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::point_list;
using test_support::raster_screen;
using test_support::sorted;

// Checks circle outlines and fills by listing the pixels they change on a small raster screen.
// Outlines are clipped point by point against the screen extent. Fills go through the shared scan
// table, whose old contents must not reach the screen when a circle lies wholly outside.
TEST(draw_rgb_circle, radius_one_plots_four_points)
{
    raster_screen s(20, 20);
    draw_rgb_circle(0xFFFF, 10, 10, 1);
    EXPECT_EQ(s.changed(), sorted({{10, 11}, {10, 9}, {11, 10}, {9, 10}}));
    s.fill(0);
    draw_rgb_circle(0xFFFF, 10, 10, 0);
    draw_circle(3, 10, 10, -4);
    fill_rgb_circle(0xFFFF, 10, 10, 0);
    EXPECT_TRUE(s.changed().empty());
}

TEST(draw_rgb_circle, clips_point_by_point)
{
    raster_screen s(40, 40);
    set_screen_extent(10, 0, 29, 39);
    draw_rgb_circle(0xFFFF, 5, 20, 8);     // centre left of the extent: only the right arc
    point_list drawn = s.changed();
    ASSERT_FALSE(drawn.empty());
    for (auto [x, y] : drawn)
        EXPECT_GE(x, 10);
    // The rightmost point, 5 + 8 = 13, is the part surely inside the extent.
    EXPECT_EQ(s.at(13, 20), 0xFFFF);

    raster_screen t(40, 40);
    set_screen_extent(0, 0, 20, 39);
    draw_rgb_circle(0xFFFF, 20, 20, 5);    // centred on the right edge: the left half and the column
    drawn = t.changed();
    for (auto [x, y] : drawn)
        EXPECT_LE(x, 20);
    // The extent includes its last column, so the top and bottom points at x 20 are drawn.
    EXPECT_EQ(t.at(20, 15), 0xFFFF);
    EXPECT_EQ(t.at(20, 25), 0xFFFF);
    EXPECT_EQ(t.at(15, 20), 0xFFFF);
    draw_circle(9, 20, 20, 5);
    EXPECT_EQ(t.at(15, 20), 0);
}

TEST(fill_rgb_circle, fills_the_converted_spans_and_nothing_when_outside)
{
    raster_screen s(20, 20);
    fill_rgb_circle(0x07E0, 10, 10, 1);
    EXPECT_EQ(s.changed(), sorted({{10, 9}, {9, 10}, {10, 10}, {11, 10}, {10, 11}}));

    scan_y_min = 3;
    scan_y_max = 3;
    lhs_scan_x_crt[3] = 0;
    rhs_scan_x_crt[3] = 5;
    s.fill(0);
    fill_rgb_circle(0x07E0, 40, 40, 5);
    EXPECT_TRUE(s.changed().empty()) << "no filler runs on the table's old lines";

    std::vector<uint8_t> coverage(20 * 20);
    fill_z_buffered_translucent_circle(coverage.data(), 10, 10, 3, 0x001F);
    size_t once = s.changed().size();
    EXPECT_GT(once, 0u);
    // Both calls share one coverage buffer, so this circle paints only the pixels the first did
    // not reach.
    fill_z_buffered_translucent_circle(coverage.data(), 11, 10, 3, 0xF800);
    EXPECT_EQ(s.at(10, 10), 0x001F) << "painted pixels are left alone";
}
