// tests/library/ui/clip_test.cpp
#include "library/ui/clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"

using namespace skarn;

// Draws bevels, shaded lines and pixel blocks into a small 16-bit screen and reads its buffer
// back, and runs segments through the line clippers. A test first gets a screen that is made
// active, because the drawing calls take no screen and work on the active one. The clip rectangle
// is shared state: a new screen starts with all of it open, and set_screen_extent narrows it
// afterwards. Pixels are read at y * width + x, and the screen is destroyed only after the last
// read.
static screen_record* fresh_screen(int32_t width, int32_t height, uint16_t fill)
{
    create_conv_table();
    screen_record* s = create_screen(width, height);
    set_active_screen(s);
    clear_screen(fill);
    return s;
}

// The level goes through the same colour conversion as drawn pixels, so comparisons are made in
// the 16-bit format and no finer than that format can tell.
static uint16_t grey(int32_t level)
{
    return GetRGBColour(level, level, level);
}

TEST(bevels, corners_have_their_grey_levels)
{
    // The two bevels mirror each other: the 40 and 200 corners change places while the other two
    // stay at 100.
    struct {
        void (*draw)(int32_t, int32_t, int32_t, int32_t);
        int32_t top_left, top_right, bottom_left, bottom_right;
    } cases[] = {
        {draw_clipped_surround, 40, 100, 100, 200},
        {draw_clipped_inv_surround, 200, 100, 100, 40},
    };
    for (const auto& c : cases) {
        screen_record* s = fresh_screen(40, 30, 0x1234);
        // Both corners are inclusive, so pixel (34, 24) itself is part of the bevel, and all of it
        // fits in the 40 by 30 screen.
        c.draw(5, 4, 34, 24);
        auto at = [s](int32_t x, int32_t y) { return s->pixels[y * 40 + x]; };
        EXPECT_EQ(at(5, 4), grey(c.top_left));
        EXPECT_EQ(at(34, 4), grey(c.top_right));
        EXPECT_EQ(at(5, 24), grey(c.bottom_left));
        EXPECT_EQ(at(34, 24), grey(c.bottom_right));
        EXPECT_EQ(at(20, 14), 0x1234);          // the inside is left alone
        destroy_screen(s);
    }
}

TEST(bevels, a_bevel_past_the_right_edge_keeps_the_pixels_of_the_whole_line_and_writes_nothing_beyond)
{
    // The bevel drawn whole on a wide screen, then cut at column 799 of a menu-wide one whose
    // last row is the bevel's bottom edge.
    screen_record* wide = fresh_screen(1000, 40, 0x1234);
    draw_clipped_inv_surround(700, 10, 899, 39);
    // The pixels are copied because destroy_screen ends the life of the buffer before the
    // comparison.
    std::vector<uint16_t> whole(wide->pixels, wide->pixels + 1000 * 40);
    destroy_screen(wide);

    screen_record* s = fresh_screen(800, 40, 0x1234);
    // Columns 800 to 899 are cut off here. Shading worked out from the shortened edge instead of
    // the full one would give other levels than the wide screen.
    draw_clipped_inv_surround(700, 10, 899, 39);
    for (int32_t y = 0; y < 40; y++) {
        for (int32_t x = 0; x < 800; x++)
            ASSERT_EQ(s->pixels[y * 800 + x], whole[static_cast<size_t>(y) * 1000 + x]) << x << ", " << y;
    }
    // A pixel written one past column 799 lands at column 0 of the next row, so the starts of rows
    // 11 to 39 show any overrun of rows 10 to 38.
    for (int32_t y = 11; y < 40; y++)
        EXPECT_EQ(s->pixels[y * 800], 0x1234) << "row " << y << " starts as filled";
    destroy_screen(s);
}

TEST(shaded_lines, run_from_the_second_colour_to_the_first_and_clip_to_the_clip_rectangle)
{
    screen_record* s = fresh_screen(64, 8, 0);
    // The line spans 50 steps and x 0 gets the second colour, so x 25 has level 250 * 25 / 50 =
    // 125.
    draw_ghline(0, 50, 2, {250, 250, 250}, {0, 0, 0});
    EXPECT_EQ(s->pixels[2 * 64 + 0], grey(0));
    EXPECT_EQ(s->pixels[2 * 64 + 25], grey(125));
    EXPECT_EQ(s->pixels[2 * 64 + 50], grey(250));
    draw_ghline(10, 0, 0, {0, 200, 0}, {250, 0, 100});     // the first coordinate, x 10, gets c2
    EXPECT_EQ(s->pixels[10], GetRGBColour(250, 0, 100));
    EXPECT_EQ(s->pixels[5], GetRGBColour(125, 100, 50));
    EXPECT_EQ(s->pixels[0], GetRGBColour(0, 200, 0));
    set_screen_extent(10, 0, 20, 7);
    draw_gvline(5, 0, 7, {255, 255, 255}, {255, 255, 255});      // left of the clip
    // The levels still follow the whole line and not its visible part: x 10 is 250 * 10 / 50 = 50
    // and x 20 is 100, while columns 9 and 21 stay 0.
    draw_ghline(0, 50, 4, {250, 250, 250}, {0, 0, 0});
    EXPECT_EQ(s->pixels[4 * 64 + 9], 0);
    EXPECT_EQ(s->pixels[4 * 64 + 10], grey(50));
    EXPECT_EQ(s->pixels[4 * 64 + 20], grey(100));
    EXPECT_EQ(s->pixels[4 * 64 + 21], 0);
    EXPECT_EQ(s->pixels[3 * 64 + 5], 0);
    destroy_screen(s);
}

// Grey lines, drawn again and again in more kinds than are kept, each pixel at its level:
// from + (to - from) * i / (n - 1), truncated.
TEST(shaded_lines, grey_lines_keep_the_level_of_each_pixel_however_often_and_in_whatever_order_drawn)
{
    screen_record* s = fresh_screen(1100, 3, 0);
    // Some rows share their end levels and differ only in length (100 and 99) or direction, so a
    // kept line must be told apart by all three values. The single pixel and the lengths 1024 and
    // 1025 are edge cases.
    struct { float from, to; int32_t n; } lines[] = {
        {40, 100, 100}, {40, 100, 99}, {100, 200, 100}, {200, 100, 100}, {0, 255, 1}, {255, 0, 2},
        {10, 250, 1024}, {250, 10, 1025}, {100, 40, 37},
    };
    for (int32_t pass = 0; pass < 2; pass++) {
        for (const auto& l : lines) {
            // The start level is passed as the second colour, since that is the one the first
            // coordinate gets.
            draw_ghline(0, l.n - 1, 1, {l.to, l.to, l.to}, {l.from, l.from, l.from});
            // A line of one pixel has no steps; dividing by 1 avoids 0 / 0 and leaves its level at
            // the start value.
            float steps = l.n > 1 ? static_cast<float>(l.n - 1) : 1.0f;
            for (int32_t i = 0; i < l.n; i++) {
                // For 40 to 100 over 100 pixels, pixel 50 is 40 + 60 * 50 / 99 = 70.3, cut to 70.
                // Dividing before multiplying matters, as another order can round differently just
                // below a whole level.
                int32_t level = static_cast<int32_t>(l.from + (l.to - l.from) * (static_cast<float>(i) / steps));
                ASSERT_EQ(s->pixels[1100 + i], grey(std::clamp(level, 0, 255))) << l.from << " to " << l.to << " of " << l.n << ", pixel " << i;
            }
        }
    }
    destroy_screen(s);
}

TEST(clipped_blocks, clipping_moves_the_source_start_and_widens_the_skip)
{
    screen_record* s = fresh_screen(16, 16, 0);
    std::vector<uint16_t> source;
    // A value names its place in the source: 112 is row 1, column 2.
    for (uint16_t y = 0; y < 6; y++)
        for (uint16_t x = 0; x < 8; x++)            // 6 rows of 6 pixels and a skip of 2
            source.push_back(static_cast<uint16_t>(100 + y * 10 + x));
    set_screen_extent(4, 4, 15, 15);
    // The block covers (2, 3) to (7, 8), so the clip at (4, 4) cuts two columns and one row.
    // Reading starts at index 1 * 8 + 2 = 10, and each row takes 4 pixels and then skips 2 + 2.
    set_clipped_block(2, 3, 7, 8, source.data(), 2);
    EXPECT_EQ(s->pixels[3 * 16 + 4], 0);            // above the clip
    EXPECT_EQ(s->pixels[4 * 16 + 4], 100 + 10 + 2);
    EXPECT_EQ(s->pixels[8 * 16 + 7], 100 + 50 + 5);
    EXPECT_EQ(s->pixels[4 * 16 + 3], 0);
    // The filler 7 occurs nowhere in the source, so an entry that still holds it was not written.
    std::vector<uint16_t> back(source.size(), 7);
    get_clipped_block(2, 3, 7, 8, back.data(), 2);
    EXPECT_EQ(back[1 * 8 + 2], 100 + 10 + 2);
    EXPECT_EQ(back[0], 7);                          // outside the clip: untouched
    EXPECT_EQ(back[6], 7);                          // the skip
    // The point comes back as its low byte, and as 0 outside the clip.
    EXPECT_EQ(get_clipped_point(4, 4), (100 + 10 + 2) & 0xFF);
    EXPECT_EQ(get_clipped_point(3, 4), 0);
    destroy_screen(s);
}

// Equality compares the ends in order, so a clipper that returns the right segment with its ends
// swapped fails.
struct segment {
    int32_t x1, y1, x2, y2;
    bool operator==(const segment&) const = default;
};

static std::ostream& operator<<(std::ostream& out, const segment& s)
{
    return out << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
}

TEST(line_clippers, edge_and_corner_cases)
{
    // Visible slanted segments come back with the smaller y first: (0, 30)-(30, 0) lies on x + y =
    // 30, enters at (20, 10) and leaves at (10, 20). The far ends are 4000000000 apart, more than
    // an int32_t holds.
    struct {
        const char* what;
        segment in;
        int visible;
        segment out;
    } screen_cases[] = {
        {"vertical across", {50, 0, 50, 200}, 1, {50, 10, 50, 99}},
        {"vertical left of the rectangle", {5, 0, 5, 50}, 0, {}},
        {"horizontal, ends swapped", {120, 50, 0, 50}, 1, {10, 50, 99, 50}},
        {"horizontal below", {0, 100, 50, 100}, 0, {}},
        {"diagonal through both corners", {0, 0, 109, 109}, 1, {10, 10, 99, 99}},
        {"across a corner", {0, 30, 30, 0}, 1, {20, 10, 10, 20}},
        {"past a corner", {0, 15, 15, 0}, 0, {}},
        {"wholly above", {20, 0, 40, 5}, 0, {}},
        {"inside, ordered by y", {60, 90, 40, 20}, 1, {40, 20, 60, 90}},
        {"a point on the edge", {10, 10, 10, 10}, 1, {10, 10, 10, 10}},
        {"far ends", {-2000000000, -2000000000, 2000000000, 2000000000}, 1, {10, 10, 99, 99}},
    };
    screen_record* s = fresh_screen(128, 128, 0);
    set_screen_extent(10, 10, 99, 99);
    for (const auto& c : screen_cases) {
        segment got = c.in;
        EXPECT_EQ(clip_screen_line(&got.x1, &got.y1, &got.x2, &got.y2), c.visible) << c.what;
        if (c.visible) {
            EXPECT_EQ(got, c.out) << c.what;
        }
    }
    destroy_screen(s);

    // The video clipper takes its limits from these globals, not from the active screen, which is
    // gone by now.
    video_screen_x_min = 0;
    video_screen_y_min = 0;
    video_screen_x_max = 639;
    video_screen_y_max = 479;
    // The slanted case has slope 1, so cutting it at x 639 gives y 400 + 39 = 439. The segment
    // starting at x 640 is just one column outside.
    struct {
        segment in;
        int visible;
        segment out;
    } video_cases[] = {
        {{-100, 240, 700, 240}, 1, {0, 240, 639, 240}},
        {{600, 400, 700, 500}, 1, {600, 400, 639, 439}},
        {{640, 0, 700, 100}, 0, {}},
        {{320, -10, 320, 480}, 1, {320, 0, 320, 479}},
    };
    for (const auto& c : video_cases) {
        segment got = c.in;
        EXPECT_EQ(clip_video_line(&got.x1, &got.y1, &got.x2, &got.y2), c.visible) << c.in;
        if (c.visible) {
            EXPECT_EQ(got, c.out) << c.in;
        }
    }
}

TEST(line_clippers, clip_line_takes_straight_or_inside_segments_only)
{
    screen_record* s = fresh_screen(100, 100, 0);
    segment straight = {-5, 50, 200, 50};
    EXPECT_EQ(clip_line(&straight.x1, &straight.y1, &straight.x2, &straight.y2), 1);
    EXPECT_EQ(straight, (segment{0, 50, 99, 50}));
    segment inside = {10, 20, 30, 90};
    EXPECT_EQ(clip_line(&inside.x1, &inside.y1, &inside.x2, &inside.y2), 1);
    EXPECT_EQ(inside, (segment{10, 20, 30, 90}));
    destroy_screen(s);
    // A slanted segment that crosses the edge ends the program with code 10. This runs in a child
    // process, where exit_program(1) is reached only if clip_line returns, and the wrong code then
    // fails the test.
    EXPECT_EXIT(
        {
            install_debug_log();
            fresh_screen(100, 100, 0);
            int32_t ends[4] = {50};
            ends[1] = 50;
            ends[2] = 150;
            ends[3] = 150;
            clip_line(&ends[0], &ends[1], &ends[2], &ends[3]);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Trying to clip a line \\(.library.ui.clip:");
}
