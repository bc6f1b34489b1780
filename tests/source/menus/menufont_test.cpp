// tests/source/menus/menufont_test.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/font.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/menus/menufont.h"
#include "tests/support/file_tree.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

// The casts keep only the low byte, high byte first: 640 is 0x0280 and gives 02 80. be32 relies on
// this, passing its whole value for the lower half and letting the upper bits drop off.
static std::string be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
static std::string be32(uint32_t v) { return be16(v >> 16) + be16(v); }
static std::string chunk(const std::string& id, const std::string& data)
{
    // IFF pads odd data with one zero byte to keep chunks on even offsets, but the size field
    // counts the data without the padding.
    return id + be32(static_cast<uint32_t>(data.size())) + data + (data.size() & 1 ? std::string(1, '\0') : "");
}

// An uncompressed IFF picture of the font's size.
struct font_picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480, 0);

    // Pixel (column, row) of glyph c's square.
    void set(int32_t c, int32_t column, int32_t row, uint8_t v)
    {
        // The glyph squares are 17 pixels apart, 32 to a row. For 'B', code 66, the square is
        // third in the third row, so column 9 of row 0 lands at x 34 + 9 = 43, y 34.
        pixels[static_cast<size_t>(17 * (c / 32) + row) * 640 + 17 * (c % 32) + column] = v;
    }
    std::string file() const
    {
        // Width, height, six zeros, the compression byte and nine more zeros make the 20 bytes of
        // a BMHD chunk. Compression 0 lets the body be the plain pixels.
        std::string header = be16(640) + be16(480) + std::string(6, '\0') + std::string(1, '\0') + std::string(9, '\0');
        std::string body(pixels.begin(), pixels.end());
        std::string chunks = chunk("BMHD", header) + chunk("BODY", body);
        // The FORM size covers the four letters of the type as well as the chunks, hence the 4.
        return "FORM" + be32(static_cast<uint32_t>(4 + chunks.size())) + "PBM " + chunks;
    }
};

static int32_t width_of(const text_font& font, int32_t code) { return font.width_table[code]; }

// A glyph is stored as 16 rows of 16 bytes, so row r and column c of a cell are found at r * 16 +
// c.
static const uint8_t* cell(int32_t c) { return menu_11x15_cells + c * 256; }

// A width is the last column with a value of 2 or more: 9 for 'B', and 3 for 'C' despite its
// shadow at 12. A glyph with nothing beyond column 0, such as 'A' or the empty space, gets 4. The
// digits all take the 9 of '8', even '0' and '9', which have no ink here.
TEST(create_menu_fonts, widths_come_from_the_last_inked_column_and_digits_share_the_widest)
{
    file_tree user;
    platform::set_user_folder(user.root.c_str());
    font_picture p;
    p.set('A', 0, 3, 2);                // ink only in column 0
    p.set('B', 9, 0, 2);
    p.set('B', 2, 15, 3);
    p.set('C', 3, 4, 2);                // its value-1 pixel further right is only shadow
    p.set('C', 12, 5, 1);
    p.set('1', 5, 2, 2);
    p.set('4', 7, 2, 2);
    p.set('8', 9, 2, 2);
    p.set(0, 5, 1, 2);                  // the first, last and edge squares of the grid
    p.set(31, 6, 2, 2);
    p.set(64, 7, 3, 2);
    p.set(255, 8, 15, 2);
    // The picture must be in the user folder before create_menu_fonts runs, since that call reads
    // it and fills the cells and both width tables.
    user.write("fonts/11x15.lbm", p.file());
    create_menu_fonts();

    struct {
        int32_t code, width;
    } cases[] = {{' ', 4}, {'A', 4}, {'B', 9}, {'C', 3}, {'0', 9}, {'1', 9}, {'4', 9}, {'8', 9}, {'9', 9},
                 {0, 5}, {31, 6}, {64, 7}, {255, 8}};
    for (auto c : cases) {
        EXPECT_EQ(menu_11x15.width_table[c.code], c.width) << c.code;
        EXPECT_EQ(menu_11x18.width_table[c.code], c.width) << c.code;
    }
    // Ink is stored one lower; the shadow is neither ink nor width.
    EXPECT_EQ(cell('B')[9], 1);
    // Row 15, column 2 was drawn with value 3 and is stored as 2.
    EXPECT_EQ(cell('B')[15 * 16 + 2], 2);
    EXPECT_EQ(cell('C')[5 * 16 + 12], 0);
    EXPECT_EQ(cell(0)[1 * 16 + 5], 1);
    EXPECT_EQ(cell(31)[2 * 16 + 6], 1);
    EXPECT_EQ(cell(64)[3 * 16 + 7], 1);
    EXPECT_EQ(cell(255)[15 * 16 + 8], 1);

    EXPECT_EQ(menu_11x15.width, 11);
    EXPECT_EQ(menu_11x15.height, 15);
    EXPECT_EQ(menu_11x18.height, 19);
    EXPECT_EQ(menu_11x15.flags & 3, 2);
    EXPECT_EQ(menu_11x18.flags & 3, 2);
    // The printer adds 1 to the table's width.
    set_text_font(&menu_11x15);
    EXPECT_EQ(get_text_character_width('B'), 10);
    EXPECT_EQ(get_text_character_height(), 16);
    // Each character brings its own extra 1: B is 9 + 1, C is 3 + 1 and A is 4 + 1.
    EXPECT_EQ(get_text_string_width("BCA"), 10 + 4 + 5);
}

TEST(create_menu_fonts, the_tall_font_draws_one_row_lower_in_the_colour_given)
{
    file_tree user;
    platform::set_user_folder(user.root.c_str());
    font_picture p;
    p.set('X', 2, 0, 2);
    p.set('X', 3, 0, 1);                // shadow: not drawn
    p.set(' ', 7, 3, 2);                // the first square of the second row
    user.write("fonts/11x15.lbm", p.file());
    create_menu_fonts();
    // The ink in column 7 replaces the blank width of 4. It also shows that code 32 is read from
    // the start of the second row of squares.
    EXPECT_EQ(width_of(menu_11x15, ' '), 7);
    EXPECT_EQ(menu_11x15_cells[32 * 256 + 3 * 16 + 7], 1);

    test_support::raster_screen screen(40, 40);
    text_colour = 0x1234;
    draw_menu_11x15('X', 5, 5, 0xF800);
    draw_menu_11x18('X', 20, 5, 0x07E0);
    // The ink sits at column 2, row 0. The normal font puts it at 5 + 2, 5 and the tall one at 20
    // + 2, 5 + 1. The list is complete, so a drawn shadow pixel would fail the test.
    EXPECT_EQ(screen.changed(), (test_support::point_list{{7, 5}, {22, 6}}));
    EXPECT_EQ(screen.at(7, 5), 0xF800);
    EXPECT_EQ(screen.at(22, 6), 0x07E0);
    // The colour passed to the draw calls must not remain in the global text colour, which other
    // printing goes on using.
    EXPECT_EQ(text_colour, 0x1234);
}

TEST(create_menu_fonts, the_generated_font_prints_every_glyph)
{
    file_tree user;
    platform::set_user_folder(user.root.c_str());
    // Nothing is written to the user folder in this test, so the font picture has to come from the
    // test data registered here.
    register_read_only_path(SKARN_TEST_DATA);
    create_menu_fonts();
    // Room for 32 columns of 14 and 8 rows of 20 with a margin of 4, plus a strip below for the
    // line in the tall font, which starts at y 168.
    test_support::raster_screen screen(32 * 14 + 8, 8 * 20 + 48, 0x0841);
    set_text_font(&menu_11x15);
    set_text_colour(0xFFE0);
    for (int32_t c = 0; c < 256; c++) {
        text_x_position = 4 + 14 * (c % 32);
        text_y_position = 4 + 20 * (c / 32);
        print_text_character(c);
    }
    set_text_font(&menu_11x18);
    set_text_colour(0x07FF);
    text_x_position = 4;
    text_y_position = 8 * 20 + 8;
    print_text_string("Quickstart 0123456789 \x01\x02\x03 Top Ten");
    EXPECT_FALSE(screen.save_png("menu_font").empty());
    // Letters and digits have ink; the space has none; digits line up.
    EXPECT_GT(width_of(menu_11x15, 'W'), 4);
    EXPECT_EQ(width_of(menu_11x15, ' '), 4);
    EXPECT_EQ(width_of(menu_11x15, '1'), width_of(menu_11x15, '8'));
    EXPECT_EQ(width_of(menu_11x15, '8'), 10);
}
