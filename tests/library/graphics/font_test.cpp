// tests/library/graphics/font_test.cpp
#include "library/graphics/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/graphics/screen.h"

using namespace skarn;

// A 40 x 30 screen of 0xAAAA made active.
struct text : testing::Test {
    // 0xAAAA marks pixels that nothing has written. The screen draws straight into this vector, so
    // the tests read their result from it.
    std::vector<uint16_t> memory = std::vector<uint16_t>(40 * 30, 0xAAAA);
    void SetUp() override
    {
        set_active_screen(assign_screen(40, 30, 0, memory.data()));
        set_text_font(&rgb_3x5);
        set_text_colour(0x1234);
    }
    uint16_t at(int32_t x, int32_t y) const { return memory[y * 40 + x]; }
    // The glyph rows as drawn at (x, y): bit 7 the leftmost column.
    std::vector<uint8_t> rows_at(int32_t x, int32_t y, int32_t w, int32_t h) const
    {
        // Ink on columns 0 and 2 gives 0x80 | 0x20 = 0xA0, the form in which the glyph tables hold
        // their rows. One byte a row limits w to 8.
        std::vector<uint8_t> rows;
        for (int32_t r = 0; r < h; r++) {
            uint8_t bits = 0;
            for (int32_t c = 0; c < w; c++)
                if (at(x + c, y + r) == 0x1234)
                    bits |= static_cast<uint8_t>(0x80 >> c);
            rows.push_back(bits);
        }
        return rows;
    }
};

TEST_F(text, the_glyph_tables_hold_the_fixed_shapes_and_every_printable_character)
{
    // A glyph is h bytes, one a row, and starts at code * h: '0' is 48, so its 3x5 rows are bytes
    // 240 to 244.
    auto cells = [](const auto& table, int32_t code, int32_t h) {
        return std::vector<uint8_t>(table.begin() + code * h, table.begin() + (code + 1) * h);
    };
    EXPECT_EQ(cells(character_cells_3x5, '0', 5), (std::vector<uint8_t>{0xE0, 0xA0, 0xA0, 0xA0, 0xE0}));
    EXPECT_EQ(cells(character_cells_3x5, 'A', 5), (std::vector<uint8_t>{0xE0, 0xA0, 0xE0, 0xA0, 0xA0}));
    EXPECT_EQ(cells(character_cells_3x5, 127, 5), (std::vector<uint8_t>(5, 0xE0)));
    EXPECT_EQ(cells(character_cells_5x9, 'A', 9),
              (std::vector<uint8_t>{0x70, 0x88, 0x88, 0xF8, 0x88, 0x88, 0x88, 0x00, 0x00}));
    for (int32_t code = 0; code < characters_5x9; code++) {
        bool blank = code <= 32;
        if (code < characters_3x5) {
            auto g = cells(character_cells_3x5, code, 5);
            EXPECT_EQ(std::count(g.begin(), g.end(), 0) == 5, blank) << "3x5 code " << code;
            // Three columns take the top three bits, so the five under them must stay clear; the
            // 5x9 rows leave three bits spare in the same way.
            for (uint8_t row : g)
                EXPECT_EQ(row & 0x1F, 0) << "3x5 code " << code;
        }
        auto g = cells(character_cells_5x9, code, 9);
        EXPECT_EQ(std::count(g.begin(), g.end(), 0) == 9, blank) << "5x9 code " << code;
        for (uint8_t row : g)
            EXPECT_EQ(row & 0x07, 0) << "5x9 code " << code;
        if (code >= 'A' && code <= 'Z') {
            EXPECT_EQ(g[7] | g[8], 0) << "capital " << static_cast<char>(code) << " stays in rows 0 to 6";
        }
    }
    EXPECT_NE(cells(character_cells_5x9, 'g', 9)[7], 0) << "g descends into row 7";
}

TEST_F(text, a_string_draws_each_character_at_the_pen_and_leaves_the_pen_after_it)
{
    text_x_position = 10;
    text_y_position = 20;
    print_text_string("AB");
    // Each character advances by its width plus a one-pixel gap: 10 + 2 * (3 + 1) = 18.
    EXPECT_EQ(text_x_position, 18);
    EXPECT_EQ(text_y_position, 20);
    EXPECT_EQ(rows_at(10, 20, 4, 5), (std::vector<uint8_t>{0xE0, 0xA0, 0xE0, 0xA0, 0xA0}));
    std::vector<uint8_t> b(character_cells_3x5.begin() + 'B' * 5, character_cells_3x5.begin() + 'B' * 5 + 5);
    EXPECT_EQ(rows_at(14, 20, 4, 5), b);
    EXPECT_EQ(at(13, 20), 0xAAAA) << "the gap between cells is not written";

    // Space advances without drawing; a code beyond the table draws nothing.
    std::vector<uint16_t> before = memory;
    text_x_position = 0;
    EXPECT_EQ(print_text_character(' '), 4);
    EXPECT_EQ(print_text_character(200), 4);
    set_text_font(&rgb_5x9);
    EXPECT_EQ(print_text_character(136), 6);
    // A code of -1 would read before the table and has to draw nothing. Drawing directly also
    // leaves the pen alone, so it stands at 4 + 4 + 6 = 14.
    print_5x9_character(-1, 0, 0, 0x1234);
    EXPECT_EQ(memory, before);
    EXPECT_EQ(text_x_position, 14);
}

TEST_F(text, widths_heights_and_vertical_strings)
{
    set_text_font(&standard_5x9);
    EXPECT_EQ(get_text_string_width("AB"), 12);
    EXPECT_EQ(get_text_string_width(""), 0);
    EXPECT_EQ(get_text_character_height(), 10);
    set_text_font(&rgb_3x5);
    EXPECT_EQ(get_text_character_height(), 6);
    text_x_position = 2;
    text_y_position = 1;
    print_text_string_vertically("II");
    EXPECT_EQ(text_x_position, 2);
    EXPECT_EQ(text_y_position, 13);
    EXPECT_EQ(rows_at(2, 7, 3, 5), (std::vector<uint8_t>{0xE0, 0x40, 0x40, 0x40, 0xE0}));
}

TEST_F(text, glyphs_are_clipped_to_the_extent_by_row_and_column)
{
    // Both ends of the extent can be drawn on: columns 0 to 30, rows 5 to 25. A glyph three wide
    // at 29 keeps columns 29 and 30, bits 0x80 | 0x40 = 0xC0.
    set_screen_extent(0, 5, 30, 25);
    print_rgb_3x5_character(127, 29, 10, 0x1234);      // x = x max - 1: two columns
    EXPECT_EQ(rows_at(29, 10, 2, 5), (std::vector<uint8_t>(5, 0xC0)));
    EXPECT_EQ(at(31, 10), 0xAAAA);
    print_rgb_3x5_character(127, 10, 4, 0x1234);       // one line above y min: rows 1 to 4
    EXPECT_EQ(at(10, 4), 0xAAAA);
    EXPECT_EQ(rows_at(10, 5, 3, 4), (std::vector<uint8_t>(4, 0xE0)));
    print_rgb_5x9_character(127, 20, 20, 0x1234);      // rows past y max cut
    EXPECT_EQ(at(20, 25), 0x1234);
    EXPECT_EQ(at(20, 26), 0xAAAA);
    std::vector<uint16_t> before = memory;
    print_rgb_5x9_character(127, -5, 10, 0x1234);      // wholly left of the extent
    print_rgb_5x9_character(127, 31, 10, 0x1234);      // wholly right
    print_rgb_3x5_character(127, 10, -100, 0x1234);
    EXPECT_EQ(memory, before);
    print_3x5_character('A', 0, 10, 0x1234);           // palette font: ink is pixel 0
    EXPECT_EQ(at(0, 10), 0);
}

// Starts at a value other than the 0 the test expects, so a glyph routine that did not run would
// show.
static int32_t colour_seen = -1;
static void own_colour_glyph(int32_t, int32_t, int32_t, int32_t colour) { colour_seen = colour; }

TEST_F(text, a_font_with_its_own_colours_gets_none_and_the_colour_is_kept)
{
    static uint8_t widths[256];
    widths[uint8_t{'i'}] = 1;
    widths[uint8_t{'m'}] = 6;
    // The extra 0x100 must be gone from the flags in current_font. The widths are held by pointer,
    // so the table has to last as long as a font using it.
    text_font own{own_colour_glyph, 9, 11, font_own_colours | font_proportional | 0x100, widths};
    set_text_colour(77);
    set_text_font(&own);
    EXPECT_EQ(current_font.flags, font_own_colours | font_proportional);
    text_x_position = 0;
    text_y_position = 0;
    print_text_string("mi");
    EXPECT_EQ(colour_seen, 0);
    // Proportional widths replace the fixed 9: m takes 6 + 1 and i takes 1 + 1, 9 in all, and
    // "mim" gives 7 + 2 + 7 = 16.
    EXPECT_EQ(text_x_position, 9);
    EXPECT_EQ(get_text_string_width("mim"), 16);
    EXPECT_EQ(text_colour, 77);
    own.draw = nullptr;     // the printer keeps its own copy
    print_text_character('i');
    set_text_font(&rgb_3x5);
    print_text_character('.');
    // The pen has moved on by 4; taking that back and adding 1 gives the middle column of the
    // bottom row, where the full stop has its dot.
    EXPECT_EQ(memory[4 * 40 + text_x_position - 4 + 1], 77);
}

TEST_F(text, the_pen_stops_where_the_next_position_would_leave_32_bits)
{
    static const text_font backwards{print_rgb_3x5_character, -6, -8, 0, nullptr};   // advances -5, -7
    // A step is taken only if its result fits: from INT32_MAX - 5 the first step of 4 reaches
    // INT32_MAX - 1 and the second is refused. Landing exactly on INT32_MAX is allowed, as
    // INT32_MAX - 10 with a step of 10 shows, but one beyond is not. Backwards, INT32_MIN + 7 - 5
    // = INT32_MIN + 2, while INT32_MIN + 6 - 7 would be too low.
    struct { const text_font* font; bool vertical; int32_t start; int32_t end; } cases[] = {
        {&rgb_3x5, false, INT32_MAX - 5, INT32_MAX - 1},    // "A" fits, "B" would not
        {&rgb_3x5, false, INT32_MAX - 3, INT32_MAX - 3},
        {&rgb_5x9, true, INT32_MAX - 10, INT32_MAX},
        {&rgb_5x9, true, INT32_MAX - 9, INT32_MAX - 9},
        {&backwards, false, INT32_MIN + 7, INT32_MIN + 2},
        {&backwards, true, INT32_MIN + 6, INT32_MIN + 6},
    };
    for (auto c : cases) {
        set_text_font(c.font);
        text_x_position = c.vertical ? 3 : c.start;
        text_y_position = c.vertical ? c.start : 3;
        if (c.vertical)
            print_text_string_vertically("AB");
        else
            print_text_string("AB");
        EXPECT_EQ(c.vertical ? text_y_position : text_x_position, c.end) << c.start;
        EXPECT_EQ(c.vertical ? text_x_position : text_y_position, 3);
    }
    set_text_font(&rgb_3x5);
    text_x_position = INT32_MAX - 1;
    text_y_position = 0;
    // The advance is returned as usual even though the pen stays, so the return value does not
    // tell a caller that the pen has stopped.
    EXPECT_EQ(print_text_character('A'), 4);
    EXPECT_EQ(text_x_position, INT32_MAX - 1);
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0x1234), 0);    // nothing drawn off the screen
}

TEST(font_5x9, glyphs_128_and_129_are_the_alpha_halves_and_129_the_contact_brick)
{
    // 129: rows 3-5, columns 2-4, a solid brick; 128: the alpha's bowl in the lower-case rows.
    for (int32_t row = 0; row < 9; row++) {
        const uint8_t cells = character_cells_5x9[129 * 9 + row];
        EXPECT_EQ(cells, row >= 3 && row <= 5 ? 0x38 : 0) << row;
    }
    // 0x60 is columns 1 and 2, 0x90 is columns 0 and 3: a ring four wide in rows 2 to 6.
    const uint8_t bowl[9] = {0, 0, 0x60, 0x90, 0x90, 0x90, 0x60, 0, 0};
    for (int32_t row = 0; row < 9; row++)
        EXPECT_EQ(character_cells_5x9[128 * 9 + row], bowl[row]) << row;
}
