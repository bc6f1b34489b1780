// tests/library/graphics/line_test.cpp
#include "library/graphics/line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/system/start2.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::point_list;
using test_support::raster_screen;
using test_support::sorted;

TEST(draw_rgb_line, plots_the_error_walk_of_each_example)
{
    // The direction matters: from either end of the 4 by 1 line the minor step falls on the second
    // pixel step, so column 2 lands in row 1 coming from (0, 0) and in row 0 coming from (4, 1).
    struct {
        int32_t x1, y1, x2, y2;
        point_list pixels;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},   // err reaches minor exactly at the second step
        {5, 5, 5, 5, {{5, 5}}},                           // zero length
        {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},   // 45 degrees: diagonal at every pixel
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},   // the other way round differs
    };
    for (auto& c : cases) {
        raster_screen s(16, 16);
        draw_rgb_line(0x1234, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(s.changed(), sorted(c.pixels)) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(s.at(x, y), 0x1234);
    }
}

TEST(draw_rgb_line, walks_every_octant_from_end_to_end_without_gaps)
{
    const int32_t ends[][2] = {{40, 13}, {13, 40}, {-40, 13}, {-13, 40}, {40, -13}, {13, -40},
                               {-40, -13}, {-13, -40}, {40, 0}, {0, -40}, {-40, 40}};
    for (auto [dx, dy] : ends) {
        raster_screen s(101, 101, 0, 3);   // a modulo makes the line step differ from the width
        draw_rgb_line(0xFFFF, 50, 50, 50 + dx, 50 + dy);
        point_list drawn = s.changed();
        ASSERT_EQ(static_cast<int32_t>(drawn.size()), std::max(std::abs(dx), std::abs(dy)) + 1) << dx << "," << dy;
        EXPECT_EQ(s.at(50, 50), 0xFFFF);
        EXPECT_EQ(s.at(50 + dx, 50 + dy), 0xFFFF) << dx << "," << dy;
        // One pixel per step of the major axis: every major coordinate is drawn exactly once.
        bool x_major = std::abs(dx) > std::abs(dy);
        std::vector<int> per_major(101);
        for (auto [x, y] : drawn)
            per_major[x_major ? x : y]++;
        for (int32_t i = 0; i <= std::max(std::abs(dx), std::abs(dy)); i++) {
            // Maps step i to its coordinate on the major axis, counting down for a negative delta.
            // A count of 0 there would be a gap, a count of 2 a corner.
            int32_t m = 50 + (x_major ? (dx < 0 ? -i : i) : (dy < 0 ? -i : i));
            EXPECT_EQ(per_major[m], 1) << dx << "," << dy << " at " << m;
        }
    }
}

TEST(draw_line, writes_pixel_value_zero_whatever_the_palette_colour)
{
    // The line writes 0, which would leave a zeroed screen looking unchanged, so the background
    // has to be something else.
    raster_screen s(8, 8, 0x7777);
    draw_line(200, 0, 0, 7, 7);
    EXPECT_EQ(s.changed(0x7777).size(), 8u);
    EXPECT_EQ(s.at(3, 3), 0);
}

TEST(draw_hline_and_draw_vline, order_their_ends)
{
    raster_screen s(16, 16, 0x5555);
    // Both calls give the larger end first, rows 10 to 4 and columns 12 to 5; without ordering, a
    // loop counting up would draw nothing.
    draw_vline(0xABCD, 3, 10, 4);
    draw_hline(9, 12, 1, 5);
    point_list expected;
    for (int32_t x = 5; x <= 12; x++)
        expected.emplace_back(x, 1);
    for (int32_t y = 4; y <= 10; y++)
        expected.emplace_back(3, y);
    EXPECT_EQ(s.changed(0x5555), sorted(expected));
    EXPECT_EQ(s.at(3, 4), 0xABCD);
    EXPECT_EQ(s.at(3, 10), 0xABCD);
    EXPECT_EQ(s.at(8, 1), 0);
}

TEST(byte_routines, act_on_the_low_byte_of_each_pixel)
{
    raster_screen s(16, 16, 0x1234);
    draw_xored_line(0, 0, 6, 3);
    // 0x34 ^ 0xFF = 0xCB, and the high byte 0x12 is left as it was.
    EXPECT_EQ(s.at(0, 0), 0x12CB);
    EXPECT_EQ(s.at(6, 3), 0x12CB);
    EXPECT_EQ(s.changed(0x1234).size(), 7u);
    draw_xored_line(0, 0, 6, 3);
    EXPECT_TRUE(s.changed(0x1234).empty()) << "xoring twice restores the picture";

    uint8_t table[256];
    // 255 - i equals i ^ 0xFF, so the line drawn through the table must give the same 0x12CB as
    // the xored one.
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<uint8_t>(255 - i);
    draw_translucent_line(table, 2, 9, 2, 12);
    EXPECT_EQ(s.at(2, 9), 0x12CB);
    EXPECT_EQ(s.at(2, 12), 0x12CB);
    EXPECT_EQ(s.changed(0x1234).size(), 4u);
}

TEST(draw_dline, steps_diagonally_for_the_width_and_takes_only_the_direction_of_y2)
{
    raster_screen s(16, 16);
    // From 10 to 7 makes three steps and four pixels. Row 0 would need eight steps, so stopping at
    // row 5 shows that y2 supplies a sign and no distance.
    draw_dline(0x42, 10, 8, 7, 0);     // three columns left, upwards whatever the height
    EXPECT_EQ(s.changed(), sorted({{10, 8}, {9, 7}, {8, 6}, {7, 5}}));
    EXPECT_EQ(s.at(8, 6), 0x0042);
}

TEST(xor_video_point_windows, toggles_inside_the_video_extent_only)
{
    video_screen_x_min = video_screen_y_min = 0;
    video_screen_x_max = 639;
    video_screen_y_max = 479;
    std::vector<uint16_t> surface(640 * 480, 0x0F0F);
    windows_primary_buffer = reinterpret_cast<uint8_t*>(surface.data());
    windows_primary_buffer_pitch = 1280;
    windows_primary_buffer_width = 640;
    windows_primary_buffer_height = 480;

    // Without the check (640, 0) would land on the first pixel of row 1, still inside the surface,
    // which is why the whole surface is scanned afterwards.
    xor_video_point_windows(640, 0);
    xor_video_point_windows(-1, 5);
    xor_video_point_windows(3, 480);
    for (uint16_t p : surface)
        ASSERT_EQ(p, 0x0F0F);
    xor_video_point(639, 479);
    // Both functions xor with the same value, so the second toggle through the other one undoes
    // the first.
    EXPECT_EQ(surface.back(), 0x0F0F ^ 0x00B9);
    xor_video_point_windows(639, 479);
    EXPECT_EQ(surface.back(), 0x0F0F);
    // The global points into this test's vector and must be cleared before the vector is freed.
    windows_primary_buffer = nullptr;
}

TEST(draw_xored_video_line, skips_the_points_beyond_the_video_extent)
{
    video_screen_x_max = 9;
    video_screen_y_max = 9;
    // The surface is 20 x 20 while the extent ends at 9, so an unclipped point would still land in
    // memory and be counted. Of columns 5 to 15, columns 5 to 9 remain.
    std::vector<uint16_t> surface(20 * 20);
    windows_primary_buffer = reinterpret_cast<uint8_t*>(surface.data());
    windows_primary_buffer_pitch = 40;
    windows_primary_buffer_width = windows_primary_buffer_height = 20;
    draw_xored_video_line(5, 5, 15, 5);
    int toggled = 0;
    for (int32_t x = 0; x < 20; x++)
        toggled += surface[5 * 20 + x] == 0x00B9;
    EXPECT_EQ(toggled, 5);
    EXPECT_EQ(surface[5 * 20 + 9], 0x00B9);
    windows_primary_buffer = nullptr;
}
