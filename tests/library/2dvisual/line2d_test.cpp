// tests/library/2dvisual/line2d_test.cpp
#include "library/2dvisual/line2d.h"

#include <gtest/gtest.h>

#include "library/2dvisual/viewport.h"
#include "library/graphics/line.h"
#include "library/graphics/texline.h"
#include "library/maths/trig.h"
#include "library/system/start2.h"
#include "tests/support/display_setup.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::point_list;
using test_support::raster_screen;
using test_support::sorted;

namespace {

// Holds window units in the case table and screen pixels once it has been through screen().
struct window_point {
    int32_t x, y;
};

// Window -1000..1000 both ways on a 2000-pixel viewport: nearly one pixel per unit, so the
// clipped positions show in the screen coordinates.
struct clip_2d_line_test : testing::Test {
    void SetUp() override
    {
        initialise_trig_tables();
        set_2d_viewport_and_window(0, 0, 2000, 2000, -1000, -1000, 1000, 1000);
    }
    // Expected ends go through the library's own mapping, so the tables can stay in window units
    // and no rounding is repeated by hand.
    static window_point screen(window_point w)
    {
        window_point s;
        window_2d_to_screen(w.x, w.y, &s.x, &s.y);
        return s;
    }
};

} // namespace

// Ends go in as window coordinates and come back in the same variables as screen coordinates. In
// "both ends clipped" each end moves from its own position and the step is cut towards zero: 835 -
// 32.4 gives 803, and 743 + 21.9 gives 764.
TEST_F(clip_2d_line_test, clip_table)
{
    struct {
        const char* what;
        int32_t x1, y1, x2, y2;
        int visible;
        window_point end1, end2;    // window coordinates of the visible part
    } cases[] = {
        {"inside", -500, -400, 300, 200, 1, {-500, -400}, {300, 200}},
        {"both ends left", -2000, -10, -1500, 10, 0, {}, {}},
        {"above-left to below-left", -1500, 1500, -1200, -1500, 0, {}, {}},
        {"misses the top-left corner", -900, 1500, -1500, 900, 0, {}, {}},
        {"horizontal across", -2000, 0, 2000, 0, 1, {-1000, 0}, {1000, 0}},
        {"horizontal above", -2000, 1001, 2000, 1001, 0, {}, {}},
        {"on the top edge", -500, 1000, 500, 1000, 1, {-500, 1000}, {500, 1000}},
        // The second end is clipped against the first end's unclipped position: against the
        // moved end it would come out at y = 765.
        {"both ends clipped", -2725, 835, 2166, 743, 1, {-1000, 803}, {1000, 764}},
        {"through a corner", -1500, -500, 500, 1500, 1, {-1000, 0}, {0, 1000}},
    };
    for (auto& c : cases) {
        // Copies, because clip_2d_line writes its result over its arguments.
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(clip_2d_line(&x1, &y1, &x2, &y2), c.visible) << c.what;
        // The ends of a hidden line are left empty in the table and are not compared.
        if (!c.visible)
            continue;
        window_point e1 = screen(c.end1), e2 = screen(c.end2);
        EXPECT_EQ(x1, e1.x) << c.what;
        EXPECT_EQ(y1, e1.y) << c.what;
        EXPECT_EQ(x2, e2.x) << c.what;
        EXPECT_EQ(y2, e2.y) << c.what;
    }
}

TEST_F(clip_2d_line_test, raw_clip_and_line_end_take_window_coordinates)
{
    int32_t x1 = -2725, y1 = 835, x2 = 2166, y2 = 743;
    // The caller supplies the outcodes, taken from the window coordinates. The line is the table's
    // "both ends clipped" one and must give the same second end.
    ASSERT_EQ(clip_raw_2d_line(&x1, &y1, get_2d_outcode(x1, y1), &x2, &y2, get_2d_outcode(x2, y2)), 1);
    EXPECT_EQ(x2, screen({1000, 764}).x);
    EXPECT_EQ(y2, screen({1000, 764}).y);

    int32_t x = -900, y = 1500;     // the corner miss, outside any clip: reported, not thrown
    // Code 8 is above and 1 is left. The two share no bit, so the line cannot be rejected by its
    // codes: at the top edge it has x = -1400, and at the left edge y = 1400, outside both times.
    EXPECT_EQ(clip_line_end(&x, &y, 8, -1500, 900, 1), 0);
    x = -2000, y = 0;
    // The result stays in window units here: halfway from (-2000, 0) to (0, 500) lies (-1000,
    // 250).
    EXPECT_EQ(clip_line_end(&x, &y, 1, 0, 500, 0), 1);
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 250);
}

TEST(draw_2d_rgb_line, draws_only_inside_the_viewport_of_a_rotated_window)
{
    initialise_trig_tables();
    raster_screen s(64, 64);
    // 41 pixels from 10 on, so 10 to 50 are the allowed columns and rows.
    set_2d_viewport_and_window(10, 10, 41, 41, -100, -100, 100, 100);
    set_2d_rotation(0x20000000);    // 45 degrees
    // Thirteen lines, each through the window's centre and running well past its edges, so each
    // has to be clipped.
    for (int32_t a = -300; a <= 300; a += 50)
        draw_2d_rgb_line(-300, a, 300, -a, 0x07E0);
    point_list drawn = s.changed();
    // Without a single pixel the loop below would check nothing and pass.
    ASSERT_FALSE(drawn.empty());
    for (auto [x, y] : drawn) {
        EXPECT_GE(x, 10);
        EXPECT_LE(x, 50);
        EXPECT_GE(y, 10);
        EXPECT_LE(y, 50);
    }
}

TEST(draw_2d_poly_line, draws_from_each_vertex_to_its_successor_without_closing)
{
    initialise_trig_tables();
    raster_screen s(32, 32);
    set_2d_viewport_and_window(0, 0, 32, 32, 0, 0, 62, 62);    // screen (x / 2, 31 - y / 2)
    vertex_record v[3] = {};
    // Has no successor, so the list ends with its first vertex.
    v[0] = test_support::vertex_at(4, 58);
    draw_2d_poly_line(v, 5);
    EXPECT_TRUE(s.changed().empty()) << "one vertex is no segment";

    // Palette ink is pixel value 0, which needs a background other than 0 to show.
    s.fill(0x1111);
    v[0].next = &v[1];
    v[1] = test_support::vertex_at(40, 58, &v[2]);
    v[2] = test_support::vertex_at(40, 20);
    draw_2d_poly_line(v, 5);
    // The vertices map to (2, 2), (20, 2) and (20, 21). The second run starts at y = 3 because the
    // corner they share is already in the first.
    point_list expected;
    for (int32_t x = 2; x <= 20; x++)
        expected.emplace_back(x, 2);
    for (int32_t y = 3; y <= 21; y++)
        expected.emplace_back(20, y);
    EXPECT_EQ(s.changed(0x1111), sorted(expected));

    s.fill(0x1111);
    // draw_poly_line reads the screen fields, filled in here by hand with the same mapping.
    for (auto& p : v)
        p.screen_x = p.x / 2, p.screen_y = 31 - p.y / 2;
    draw_poly_line(v, 5);
    // The same 38 pixels as before; a segment back to the first vertex would add to them.
    EXPECT_EQ(s.changed(0x1111).size(), 19u + 19u);
    EXPECT_EQ(s.at(20, 21), 0);
    EXPECT_EQ(s.at(11, 19), 0x1111) << "the list is not closed";
}

TEST(draw_2d_rgb_textured_line, continues_the_dashes_across_clipped_lines)
{
    initialise_trig_tables();
    raster_screen s(32, 32);
    set_2d_viewport_and_window(0, 0, 32, 32, 0, 0, 62, 62);
    // The pattern is used from the top bit, one bit a pixel: 1100 repeated is two on, two off.
    line_texture = 0xCCCCCCCC;
    draw_2d_rgb_textured_line(0, 62, 8, 62, 0xFFFF);     // five pixels: on on off off on
    // Starts at the pattern's sixth bit, where the first line stopped. The clipped part uses up no
    // bits, or the dashes would begin elsewhere.
    draw_2d_rgb_textured_line(-40, 60, 6, 60, 0xFFFF);   // clipped to x 0..3: on off off on
    EXPECT_EQ(s.changed(), sorted({{0, 0}, {1, 0}, {4, 0}, {0, 1}, {3, 1}}));
    // The word is rotated as it is used, and nine places turn each 1100 into 1001.
    EXPECT_EQ(line_texture, 0x99999999u) << "nine bits taken";
}

TEST(draw_2d_xored_video_line, toggles_the_visible_surface_and_twice_restores_it)
{
    test_support::set_up_display();
    initialise_trig_tables();
    // The video line has clip limits of its own, set here to the whole 640 by 480 surface.
    video_screen_x_min = video_screen_y_min = 0;
    video_screen_x_max = 639;
    video_screen_y_max = 479;
    std::vector<uint16_t> before, after;
    int32_t w, h;
    ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, before, w, h));
    raster_screen s(640, 480);
    set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 1278, 958);
    // Leaves the window on both sides but stays within its height: y is about 244 at the left edge
    // and 528 at the right. Being flatter than 45 degrees it sets one pixel a column, 640 in all.
    draw_2d_xored_video_line(-200, 200, 1600, 600);
    ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, after, w, h));
    int toggled = 0;
    for (size_t i = 0; i < after.size(); i++)
        toggled += (after[i] ^ before[i]) == 0x00B9;
    EXPECT_EQ(toggled, 640);
    EXPECT_EQ(windows_primary_buffer, nullptr) << "the surface pointer lives only while locked";
    // A second exclusive-or with the same value undoes the first, so the surface needs no saved
    // copy.
    draw_2d_xored_video_line(-200, 200, 1600, 600);
    ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, after, w, h));
    EXPECT_EQ(after, before);

    void* memory;
    int32_t pitch;
    // The test holds the lock itself, so the drawing call cannot get one and has to return without
    // touching the surface.
    ASSERT_EQ(platform::lock_surface(platform::surface_id::front, &memory, &pitch), platform::display_ok);
    draw_windows_xored_video_line(0, 0, 100, 100);     // the surface is busy: nothing is drawn
    platform::unlock_surface(platform::surface_id::front);
    ASSERT_TRUE(platform::copy_surface(platform::surface_id::front, after, w, h));
    EXPECT_EQ(after, before);
}

TEST(line_pictures, fan_of_clipped_and_dashed_lines)
{
    initialise_trig_tables();
    raster_screen s(320, 240, 0x0841);
    set_2d_viewport_and_window(40, 30, 240, 180, -1000, -750, 1000, 750);
    clear_2d_rgb_viewport(0x0000);
    // 36 rays, 10 degrees apart. Their length of 1600 is more than the 1250 from the centre to a
    // corner of the window, so every ray is clipped.
    for (int32_t i = 0; i < 36; i++) {
        uint32_t a = static_cast<uint32_t>(i) * (0x100000000ull / 36);
        // The table's values are fractions scaled by 2 to the 31st; times 1600 they need 64 bits
        // before the shift brings them back to window units.
        int32_t x = static_cast<int32_t>((int64_t{table_sine(a)} * 1600) >> 31);
        int32_t y = static_cast<int32_t>((int64_t{table_cosine(a)} * 1600) >> 31);
        draw_2d_rgb_line(0, 0, x, y, i % 2 ? 0xFFE0 : 0x07FF);
    }
    line_texture = 0xF0F0F0F0;
    // Squares of growing size, their dashes carried on from side to side. At 900 the top and
    // bottom sides fall outside the window's 750, and at 1200 the whole square does.
    for (int32_t r = 300; r <= 1200; r += 300)
        for (int32_t k = 0; k < 4; k++) {
            // The four corners in order round the square; the index modulo 4 joins the last to the
            // first.
            int32_t xs[] = {-r, r, r, -r}, ys[] = {-r, -r, r, r};
            draw_2d_rgb_textured_line(xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], 0xF800);
        }
    // The cleared viewport counts as changed too. It covers x 40 to 279 and y 30 to 209, and a
    // line that escaped the clip would show outside.
    for (auto [x, y] : s.changed(0x0841))
        ASSERT_TRUE(x >= 40 && x < 280 && y >= 30 && y < 210) << x << "," << y;
    EXPECT_FALSE(s.save_png("lines_fan").empty());
}
