// tests/library/graphics/texline_test.cpp
#include "library/graphics/texline.h"

#include <gtest/gtest.h>

#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::point_list;
using test_support::raster_screen;
using test_support::sorted;

// Checks that textured lines take one bit of the global line_texture for each pixel walked,
// highest bit first, and draw where the bit is set. The sloped lines and the xored line leave the
// pattern rotated by the pixels walked, so the next line continues the dashes; the translucent and
// straight lines leave it as it was. Because that state is global, the tests set it before the
// lines they measure.
TEST(draw_rgb_textured_line, draws_the_pattern_bits_in_walking_order)
{
    struct {
        uint32_t pattern;
        int32_t x0, y0, x1, y1;
        point_list drawn;
        uint32_t after;
    } cases[] = {
        {0xAAAAAAAA, 0, 0, 5, 2, {{0, 0}, {2, 1}, {4, 2}}, 0xAAAAAAAA},
        {0xCCCCCCCC, 10, 10, 7, 0, {{10, 10}, {10, 9}, {9, 6}, {8, 5}, {8, 2}, {7, 1}}, 0x66666666},
        {0x80000000, 3, 3, 3, 3, {{3, 3}}, 0x00000001},     // one pixel takes one bit
        {0x7FFFFFFF, 3, 3, 3, 3, {}, 0xFFFFFFFE},
    };
    for (auto& c : cases) {
        for (int palette = 0; palette < 2; palette++) {
            raster_screen s(16, 16, 0x1111);
            // Set again on each pass, since the pass before has rotated it. In the second case 11
            // pixels are walked: 1100 repeated draws steps 0, 1, 4, 5, 8 and 9, and a left turn by
            // 11 makes 0xC digits into 0x6.
            line_texture = c.pattern;
            if (palette)
                draw_textured_line(77, c.x0, c.y0, c.x1, c.y1);
            else
                draw_rgb_textured_line(0xF800, c.x0, c.y0, c.x1, c.y1);
            EXPECT_EQ(s.changed(0x1111), sorted(c.drawn)) << std::hex << c.pattern << " palette " << palette;
            for (auto [x, y] : c.drawn)
                EXPECT_EQ(s.at(x, y), palette ? 0 : 0xF800);
            EXPECT_EQ(line_texture, c.after) << std::hex << c.pattern;
        }
    }
}

TEST(draw_rgb_textured_line, carries_the_dash_phase_into_the_next_line)
{
    raster_screen s(32, 4);
    line_texture = 0xF0F0F0F0;      // four on, four off
    draw_rgb_textured_line(1, 0, 0, 5, 0);      // six pixels: on x4, off x2
    draw_rgb_textured_line(1, 0, 1, 5, 1);      // continues: off x2, on x4
    point_list expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    EXPECT_EQ(s.changed(), sorted(expected));
}

TEST(draw_textured_translucent_line, starts_every_line_from_the_same_phase)
{
    raster_screen s(8, 4, 0x0300);
    uint8_t table[256] = {};
    // The background's low byte is 0, so this is the one entry the lines look up.
    table[0] = 0x55;
    line_texture = 0xC0000000;
    draw_textured_translucent_line(table, 0, 0, 3, 0);
    draw_textured_translucent_line(table, 0, 1, 3, 1);
    EXPECT_EQ(line_texture, 0xC0000000u);
    EXPECT_EQ(s.changed(0x0300), sorted({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(s.at(1, 1), 0x0355) << "the low byte goes through the table, the high byte stays";
}

TEST(draw_textured_xored_line, keeps_the_phase_and_inverts_twice_back)
{
    raster_screen s(8, 4, 0x0300);
    line_texture = 0xAAAAAAAA;
    draw_textured_xored_line(0, 0, 6, 0);
    EXPECT_EQ(s.at(0, 0), 0x03FF);
    EXPECT_EQ(s.at(1, 0), 0x0300);
    EXPECT_EQ(line_texture, 0x55555555u) << "seven bits taken";
    // Seven is odd, so without this reset the second line would invert x = 1, 3 and 5 instead of
    // restoring x = 0, 2, 4 and 6.
    line_texture = 0xAAAAAAAA;
    draw_textured_xored_line(0, 0, 6, 0);
    EXPECT_TRUE(s.changed(0x0300).empty());
}

TEST(straight_textured_lines, walk_from_the_first_end_and_keep_the_pattern)
{
    raster_screen s(16, 16);
    line_texture = 0x80000000;      // only the first pixel walked is drawn
    draw_textured_hline(9, 9, 2, 4);
    draw_textured_vline(9, 1, 12, 5);
    draw_textured_dline(9, 14, 3, 11, 20);
    EXPECT_EQ(line_texture, 0x80000000u);
    EXPECT_EQ(s.changed(), sorted({{9, 2}, {1, 12}, {14, 3}}));

    // All bits set, so the second diagonal shows its whole path and not just its first pixel.
    line_texture = 0xFFFFFFFF;
    raster_screen t(16, 16);
    draw_textured_dline(9, 14, 3, 11, 0);   // upwards: three columns, three lines
    EXPECT_EQ(t.changed(), sorted({{14, 3}, {13, 2}, {12, 1}, {11, 0}}));
    EXPECT_EQ(t.at(12, 1), 9);
}
