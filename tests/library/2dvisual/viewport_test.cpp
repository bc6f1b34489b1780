// tests/library/2dvisual/viewport_test.cpp
#include "library/2dvisual/viewport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/graphics/screen.h"
#include "library/maths/trig.h"

using namespace skarn;

namespace {

struct viewport_test : testing::Test {
    // The screen draws straight into this buffer, so it belongs to the fixture and lasts as long
    // as the test body. Pixel (x, y) is element y * 640 + x, and the vector starts out all zero.
    std::vector<uint16_t> memory = std::vector<uint16_t>(640 * 480);
    void SetUp() override
    {
        initialise_trig_tables();
        set_active_screen(assign_screen(640, 480, 0, memory.data()));
    }
};

// Compares raw bytes, so every field counts, and so would any padding between fields.
bool same(const visual_2d_state& a, const visual_2d_state& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST_F(viewport_test, forward_mapping_table)
{
    // The dial spreads 2000 by 1000 units over spans of 100 by 50 pixels, 20 units a pixel each
    // way. A quarter turn takes (100, 0) to (0, 100), which is 5 pixels above the centre: row 45 -
    // 5 = 40.
    struct {
        int32_t vx, vy, vw, vh;
        int32_t wx0, wy0, wx1, wy1;
        uint32_t angle;
        int32_t x, y;
        int32_t sx, sy;
    } cases[] = {
        {0, 0, 640, 480, 0, 0, 640, 480, 0, 0, 0, 0, 479},          // 1:1 overlay corners
        {0, 0, 640, 480, 0, 0, 640, 480, 0, 640, 480, 639, 0},
        {0, 0, 640, 480, 0, 0, 640, 480, 0, 320, 240, 319, 240},    // a scale of 639/640
        {10, 20, 101, 51, -1000, -500, 1000, 500, 0, 0, 0, 60, 45},  // a dial: centre
        {10, 20, 101, 51, -1000, -500, 1000, 500, 0, 1000, 500, 110, 20},
        {10, 20, 101, 51, -1000, -500, 1000, 500, 0, -1000, -500, 10, 70},
        {10, 20, 101, 51, -1000, -500, 1000, 500, 0x40000000, 100, 0, 60, 40},    // a quarter turn
        {10, 20, 101, 51, -1000, -500, 1000, 500, 0x80000000, 1000, 500, 10, 70}, // a half turn
    };
    for (auto c : cases) {
        // Both the window and the angle are set for each case, so no case depends on what the one
        // before left behind.
        set_2d_viewport_and_window(c.vx, c.vy, c.vw, c.vh, c.wx0, c.wy0, c.wx1, c.wy1);
        set_2d_rotation(c.angle);
        int32_t sx, sy;
        transform_2d_point(c.x, c.y, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.x << ", " << c.y << " at angle " << c.angle;
        EXPECT_EQ(sy, c.sy) << c.x << ", " << c.y << " at angle " << c.angle;
    }
}

TEST_F(viewport_test, starts_with_every_point_at_the_bottom_left)
{
    // No viewport or window is set here, so the expected values are those in place after SetUp
    // alone. A cosine of 0x7FFFFFFF is the largest 31-bit fraction and stands for an angle of
    // zero.
    int32_t sx, sy;
    transform_2d_point(5000, -3000, &sx, &sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 239);
    EXPECT_EQ(cos_theta_2d, 0x7FFFFFFF);
    EXPECT_EQ(window_x_min_2d, -10000);
}

TEST_F(viewport_test, rotation_takes_the_nearest_table_step)
{
    // A turn has 8192 steps of 0x80000, and half a step rounds up. This angle is half a step short
    // of a full turn, so it rounds to entry 8192 and not back to 0; the cosine is read a quarter
    // turn, 2048 entries, further on. The table therefore has to run on past one turn.
    set_2d_rotation(0xFFFC0000);
    EXPECT_EQ(sin_theta_2d, sin_cos_table[8192]);
    EXPECT_EQ(cos_theta_2d, sin_cos_table[10240]);
    // Makes sure that the neighbouring entries differ, as otherwise the check on the sine could
    // not tell rounding up from rounding down.
    EXPECT_NE(sin_cos_table[8192], sin_cos_table[8191]);
    // One below half a step rounds down to entry 0, and exactly half a step, next, rounds up to
    // entry 1.
    set_2d_rotation(0x0003FFFF);
    EXPECT_EQ(sin_theta_2d, sin_cos_table[0]);
    set_2d_rotation(0x00040000);
    EXPECT_EQ(sin_theta_2d, sin_cos_table[1]);
}

TEST_F(viewport_test, the_object_swings_about_the_window_origin)
{
    set_2d_viewport_and_window(0, 0, 640, 480, -1000, -1000, 1000, 1000);
    set_2d_rotation(0x40000000);
    int32_t wx, wy;
    set_2d_object_origin(0, 0);
    transform_2d_to_window(0, 0, &wx, &wy);
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wy, 0);
    // The object origin is itself rotated: (200, 0) after a quarter turn lies at (0, 200).
    set_2d_object_origin(200, 0);
    transform_2d_to_window(0, 0, &wx, &wy);
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wy, 200);

    set_2d_object_fennicks_origin(300, 400);    // drawn at (300, 400), turning about it
    // The quarter turn takes (0, 100) to (-100, 0), and adding the new origin gives (200, 400).
    // The object origin of 200 set earlier plays no part until the next call brings it back.
    transform_2d_to_window(0, 100, &wx, &wy);
    EXPECT_EQ(wx, 200);
    EXPECT_EQ(wy, 400);
    EXPECT_EQ(xt2_2d, 0);
    set_2d_object_tadges_origin();
    EXPECT_EQ(window_x_org_2d, 0);
    EXPECT_EQ(object_x_org_2d, 200);
}

TEST_F(viewport_test, outcodes_and_visibility)
{
    // The window limits are inclusive: 100 is still inside and 101 is not. Bit 8 is above and 1 is
    // left, while 4 and 2 share right and below between them.
    set_2d_viewport_and_window(0, 0, 100, 100, -100, -100, 100, 100);
    EXPECT_EQ(get_2d_outcode(100, -100), 0) << "the edge is inside";
    EXPECT_EQ(get_2d_outcode(-101, 101), 8 | 1);
    EXPECT_EQ(get_2d_outcode(101, -101), 4 | 2);

    // The result is 0 for nothing visible, 1 for partly and 2 for wholly visible. Points that
    // share an outside edge give 0; points outside different edges give 1, as the line between
    // them may cross the window. No points at all give 0.
    struct { std::vector<int32_t> x, y; int expected; } cases[] = {
        {{-200, -300, 200}, {0, 0, 0}, 1},      // both sides: partly inside even though no point is
        {{-200, -300}, {0, 50}, 0},
        {{0, 100, -100}, {0, 100, -100}, 2},
        {{0, 500}, {0, 0}, 1},
        {{}, {}, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(get_2d_visibility(c.x.data(), c.y.data(), static_cast<int32_t>(c.x.size())), c.expected);
}

TEST_F(viewport_test, store_and_restore_bring_back_all_words_and_the_clip_extent)
{
    set_2d_viewport_and_window(10, 20, 100, 50, -500, -600, 700, 800);
    set_2d_object_origin(33, 44);
    set_2d_rotation(0x12345678);
    set_2d_object_fennicks_origin(5, 6);
    visual_2d_state saved;
    store_2d_visual(&saved);

    // Everything that was stored is overwritten with other values, so a field that the restore
    // leaves out shows up in the comparison.
    set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 640, 480);
    set_2d_rotation(0);
    set_2d_object_origin(1, 2);
    set_screen_extent(1, 1, 2, 2);
    restore_2d_visual(&saved);

    visual_2d_state now;
    store_2d_visual(&now);
    EXPECT_TRUE(same(now, saved));
    EXPECT_EQ(window_x_org_2d, 5);
    EXPECT_EQ(theta_2d, 0x12345678u);
    // The clip extent comes back as the viewport rectangle, in place of the 1, 1, 2, 2 set just
    // before: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
    EXPECT_EQ(screen_x_min, 10);
    EXPECT_EQ(screen_y_min, 20);
    EXPECT_EQ(screen_x_max, 109);
    EXPECT_EQ(screen_y_max, 69);
}

TEST_F(viewport_test, the_window_alone_keeps_viewport_and_clip_and_stats_are_spans)
{
    set_2d_viewport(20, 30, 100, 60);
    // An extent unlike the viewport, so that a window call that reset the clip would be noticed.
    set_screen_extent(0, 0, 5, 5);
    set_2d_window(-51200, -51200, 51200, 51200);
    EXPECT_EQ(viewport_x_min_2d, 20);
    EXPECT_EQ(viewport_y_max_2d, 89);
    EXPECT_EQ(screen_x_max, 5);
    EXPECT_EQ(window_x_org_2d, 0);
    EXPECT_EQ(xt2_2d, 51200);
    // The scale is the pixel span over the window span as a 31-bit fraction, and 99 << 31 needs 64
    // bits before the division. The y scale is negative because screen rows count downwards.
    EXPECT_EQ(scale_x_2d, static_cast<int32_t>((int64_t{99} << 31) / 102400));
    EXPECT_EQ(scale_y_2d, -static_cast<int32_t>((int64_t{59} << 31) / 102400));

    int32_t vw, vh, ww, wh;
    get_2d_viewport_stats(&vw, &vh, &ww, &wh);
    // Spans are last minus first, so a viewport 100 pixels wide reports 99.
    EXPECT_EQ(vw, 99);
    EXPECT_EQ(vh, 59);
    EXPECT_EQ(ww, 102400);
    // Callers may pass null for the values they do not want.
    get_2d_viewport_stats(nullptr, &vh, nullptr, nullptr);
}

TEST_F(viewport_test, unsound_windows_are_refused_and_a_one_pixel_viewport_is_kept)
{
    set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 640, 480);
    visual_2d_state before;
    store_2d_visual(&before);
    // The scale is a 31-bit fraction and must stay below 1.0, so the window has to span more units
    // than the viewport spans pixels. 640 pixels span 639, which fits a window of 640 units but
    // not one of 639.
    struct { int32_t vw, vh, x0, y0, x1, y1; } refused[] = {
        {640, 480, 5, 0, 5, 480},                   // no width
        {640, 480, 0, 7, 640, 7},                   // no height
        {640, 480, 0, 0, 639, 480},                 // 639 pixels over 639 units: a scale of 1.0
        {640, 480, INT32_MIN, 0, INT32_MAX, 480},   // the span does not fit a word
        {640, 480, 0, 0, 10, 10},
    };
    for (auto r : refused) {
        // The extent is set again for each case to values no viewport here would produce, so any
        // change to it can be seen.
        set_screen_extent(1, 2, 3, 4);
        set_2d_viewport_and_window(100, 100, r.vw, r.vh, r.x0, r.y0, r.x1, r.y1);
        visual_2d_state after;
        store_2d_visual(&after);
        EXPECT_TRUE(same(before, after)) << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1;
        EXPECT_EQ(screen_x_min, 1) << "a refused viewport leaves the clip extent";
        // The same windows are refused without a viewport too, because the 640 by 480 viewport set
        // at the top is still in force.
        set_2d_window(r.x0, r.y0, r.x1, r.y1);
        store_2d_visual(&after);
        EXPECT_TRUE(same(before, after));
    }
    set_2d_viewport(0, 0, 2000, 480);
    EXPECT_EQ(viewport_x_max_2d, 639) << "a viewport wider than the window spans is refused";

    // One pixel has a span of 0, so both scales are 0 and every point lands on that pixel. This is
    // accepted, unlike a window without width.
    set_2d_viewport(50, 60, 1, 1);
    EXPECT_EQ(scale_x_2d, 0);
    EXPECT_EQ(viewport_x_max_2d, 50);
    int32_t sx, sy, x, y;
    transform_2d_point(300, 300, &sx, &sy);
    EXPECT_EQ(sx, 50);
    EXPECT_EQ(sy, 60);
    get_2d_world_coords(50, 60, &x, &y);      // no division by the zero scale
}

TEST_F(viewport_test, inverse_mapping_returns_the_callers_point)
{
    set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 640, 480);
    int32_t x, y;
    get_2d_world_coords(0, 479, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    get_2d_world_coords(639, 0, &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 480);

    set_2d_viewport_and_window(0, 0, 640, 480, -51200, -38400, 51200, 38400);
    set_2d_object_origin(1000, -2000);
    set_2d_rotation(0x20000000);
    for (int32_t p : {-30000, -100, 0, 7777, 25000}) {
        // The trip through whole pixels loses up to one pixel on each axis. Turned by 45 degrees
        // the two losses can add up to about 160 * 1.41 = 227 units, which the tolerance of 250
        // covers.
        int32_t sx, sy;
        transform_2d_point(p, -p / 2, &sx, &sy);
        get_2d_world_coords(sx, sy, &x, &y);
        EXPECT_NEAR(x, p, 250) << p;        // a pixel is 160 window units
        EXPECT_NEAR(y, -p / 2, 250) << p;
    }
}

TEST_F(viewport_test, clears_fill_the_viewport_rectangle)
{
    // Covers columns 10 to 39 and rows 20 to 24. The checks take two opposite corners inside and
    // the nearest pixels to the right, below and above.
    set_2d_viewport(10, 20, 30, 5);
    clear_2d_rgb_viewport(0xBEEF);
    EXPECT_EQ(memory[20 * 640 + 10], 0xBEEF);
    EXPECT_EQ(memory[24 * 640 + 39], 0xBEEF);
    EXPECT_EQ(memory[24 * 640 + 40], 0);
    EXPECT_EQ(memory[25 * 640 + 10], 0);
    EXPECT_EQ(memory[19 * 640 + 10], 0);
    clear_2d_viewport(3);
    EXPECT_EQ(memory[22 * 640 + 20], 0);
}
