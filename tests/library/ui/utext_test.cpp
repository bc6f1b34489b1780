// tests/library/ui/utext_test.cpp
#include "library/ui/utext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/os/file.h"
#include "library/ui/clip.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "platform/files.h"
#include "tests/library/ui/ui_paint.h"
#include "tests/support/file_tree.h"

using namespace skarn;
using ui_test::make_800x600_root;
using ui_test::paint;
using ui_test::pixel;

// A text of the 5 x 9 font (6-pixel advances, 10-pixel lines) at (100, 100), `width` wide.
static ui_object* make_text(ui_object* root, const char* text, int32_t width, bool wrap)
{
    // The final 0 ends the tag list. At the usual width of 40 a line holds six characters, 6 x 6 =
    // 36 pixels, as a seventh would bring it to 42.
    return create_object(ui_type_text, root, "Text",
                         {tag_position, 100, 100, 100 + width, 300, tag_font, &rgb_5x9, tag_justify, wrap ? 1 : 0,
                          tag_text, text, 0});
}

// Cuts the text at the start of each following line, so a line keeps its newline or trailing
// space. The last line has no successor and runs to the end of the string.
static std::vector<std::string> lines_of(ui_object* text)
{
    std::vector<std::string> out;
    // The second condition lets the loop in once even when the count is 0; an object without text
    // then leaves at the null check.
    for (int32_t k = 0; k < get_object_text_number_of_lines(text) || out.empty(); k++) {
        const char* from = get_object_text_for_line(text, k);
        const char* to = get_object_text_for_line(text, k + 1);
        if (!from)
            break;
        out.push_back(to ? std::string(from, to) : std::string(from));
    }
    return out;
}

TEST(text_lines, newlines_and_word_wrap_build_the_line_table)
{
    ui_object* root = make_800x600_root();
    // At width 40 "one two" needs 42 pixels, so the line breaks after "one ". A word too long for
    // a line is split at six characters. The space after "abcdef" stays on its line although it is
    // the seventh character, and a newline at the very end opens an empty last line.
    struct {
        const char* text;
        int32_t width;
        bool wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\ntwo\nthree", 40, false, {"one\n", "two\n", "three"}},
        {"Q\nR\n", 40, false, {"Q\n", "R\n", ""}},
        {"one two six", 40, true, {"one ", "two ", "six"}},
        {"one two six", 40, false, {"one two six"}},
        {"abcdefghijkl", 40, true, {"abcdef", "ghijkl"}},
        {"a bcdefghijklm", 40, true, {"a ", "bcdefg", "hijklm"}},
        {"abcdef ghi", 40, true, {"abcdef ", "ghi"}},
        {"ab cd\nef", 40, true, {"ab cd\n", "ef"}},
        {"xyz", 2, true, {"x", "y", "z"}},            // one character per line at least
    };
    for (const auto& c : cases) {
        ui_object* text = make_text(root, c.text, c.width, c.wrap);
        EXPECT_EQ(lines_of(text), c.lines) << c.text << " in " << c.width;
        EXPECT_EQ(get_object_text_number_of_lines(text), static_cast<int32_t>(c.lines.size())) << c.text;
        // The line after the last one must give null, which is what lines_of relies on to find the
        // end.
        EXPECT_EQ(get_object_text_for_line(text, static_cast<int32_t>(c.lines.size())), nullptr);
        destroy_object(text);
    }
}

TEST(text_lines, start_line_and_start_character_keep_to_the_lines)
{
    ui_object* root = make_800x600_root();
    ui_object* text = make_text(root, "one\ntwo\nthree", 40, false);
    set_object_text_start_line(text, 2);
    EXPECT_EQ(get_object_text_start_line(text), 2);
    set_object_text_start_line(text, 7);        // past the count: re-lining starts over
    EXPECT_EQ(get_object_text_start_line(text), 0);
    set_object_text_start_line(text, -3);
    EXPECT_EQ(get_object_text_start_line(text), 0);

    struct { int32_t offset, line; } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {12, 2}, {500, 2}};
    for (auto c : cases) {
        set_object_text_start_character(text, c.offset);
        EXPECT_EQ(get_object_text_start_line(text), c.line) << "offset " << c.offset;
    }

    ui_object* bar = create_object(ui_type_vertical_scroll_bar, root, "Bar", {tag_position, 300, 100, 315, 300, 0});
    // Set before the bar is attached, so the slider position of 1 read below shows that attaching
    // copies the current start line to the bar.
    set_object_text_start_line(text, 1);
    set_attr(text, {tag_scroll, bar, 0});
    EXPECT_EQ(get_object_range_min(bar), 0);
    // The maximum is the index of the last of the three lines, not their count.
    EXPECT_EQ(get_object_range_max(bar), 2);
    EXPECT_EQ(get_object_slider_position(bar), 1);
    EXPECT_EQ(get_object_slider_range(bar), 20);     // 200 rows of 10-pixel lines
}

TEST(text_set, the_same_text_repaints_nothing_and_an_empty_one_frees_it)
{
    ui_object* root = make_800x600_root();
    ui_object* text = make_text(root, "words", 40, false);
    // Creating the objects queues areas; they are drawn first so that the counts below belong to
    // the text calls alone.
    paint();
    ASSERT_EQ(repaint_count, 0);
    set_object_text(text, "words");
    EXPECT_EQ(repaint_count, 0);
    set_object_text(text, "other");
    EXPECT_EQ(repaint_count, 1);
    paint();
    // Adding an empty string or null leaves the text as it is, so nothing needs drawing.
    add_object_text(text, "");
    add_object_text(text, nullptr);
    EXPECT_EQ(repaint_count, 0);
    add_object_text(text, " more");
    EXPECT_STREQ(get_object_text(text), "other more");
    set_object_text(text, "");
    EXPECT_EQ(get_object_text(text), nullptr);
    EXPECT_EQ(get_object_text_for_line(text, 0), nullptr);
    // Adding must also work when there is no text at all, as after the empty string above.
    add_object_text(text, "back");
    EXPECT_STREQ(get_object_text(text), "back");
}

TEST(text_set, auto_size_takes_the_widest_line_and_every_line)
{
    ui_object* root = make_800x600_root();
    ui_object* text = make_text(root, "one\nthree\n", 40, false);
    set_attr(text, {tag_auto_size, 0});
    // The widest line is "three", 5 x 6 = 30 pixels without its newline. The height is also 30,
    // because the newline at the end adds an empty third line of 10 pixels.
    EXPECT_EQ(get_object_width(text), 30);
    EXPECT_EQ(get_object_height(text), 30);
}

// ---- Text files ----

static const char* const indexed_file = "#11\r\nP\r\n#12\r\nQ\r\nR\r\n#13\r\nS\r\n";

TEST(text_file, sections_of_an_indexed_file_and_the_whole_file)
{
    file_tree tree;
    // Written with a carriage return before each newline, while the loaded texts are expected to
    // have newlines alone.
    tree.write("uidata/sections.txt", indexed_file);
    platform::set_user_folder(tree.root.c_str());
    ui_object* root = make_800x600_root();
    ui_object* text = make_text(root, nullptr, 40, false);
    struct { const char* index; const char* text; } cases[] = {
        {"#12", "Q\nR\n"},
        {"#1", "P\n"},          // a prefix: the first header that begins with it
        {"#13", "S\n"},
        {"#11", "P\n"},
    };
    // One object takes the sections in turn, so each load also has to replace the text of the one
    // before.
    for (auto c : cases) {
        set_attr(text, {tag_text_from_file_with_index, "uidata\\sections.txt", c.index, 0});
        EXPECT_STREQ(get_object_text(text), c.text) << c.index;
    }
    // The same file under an upper case name with a backslash must still be found. Without an
    // index the header lines stay in the text.
    set_attr(text, {tag_text_from_file, "UIDATA\\SECTIONS.TXT", 0});
    EXPECT_STREQ(get_object_text(text), "#11\nP\n#12\nQ\nR\n#13\nS\n");
}

TEST(text_file, odd_sections_give_what_lies_between_the_headers)
{
    file_tree tree;
    platform::set_user_folder(tree.root.c_str());
    ui_object* text = make_text(make_800x600_root(), nullptr, 40, false);
    struct { const char* file; const char* index; const char* text; } cases[] = {
        {"#5", "#5", nullptr},                    // a header without a line end: nothing after it
        {"#1\n#2\nX", "#1", nullptr},            // an empty section
        {"#1\n#2\nX", "#2", "X"},
        {"#1\r\nA\r\r\nB", "#1", "A\nB"},    // every carriage return goes
        {"x\n#9 comment\nY\n", "#9", "Y\n"},    // the header line is skipped whole
    };
    for (auto c : cases) {
        tree.write("odd.txt", c.file);
        // Gives the object a text to lose, so a null result means that the load removed it and not
        // that there was none before.
        set_object_text(text, "before");
        set_text_from_file_with_index(text, "odd.txt", c.index);
        if (c.text) {
            EXPECT_STREQ(get_object_text(text), c.text) << c.file;
        } else {
            EXPECT_EQ(get_object_text(text), nullptr) << c.file;
        }
    }
}

TEST(text_file, a_missing_index_is_fatal)
{
    file_tree tree;
    tree.write("uidata/sections.txt", indexed_file);
    // An index matches a header that begins with it, so "#1" would be found here, while "#2"
    // begins none of #11, #12 and #13. The dots in the pattern stand for any character, so either
    // path separator matches.
    EXPECT_EXIT(
        {
            install_debug_log();
            platform::set_user_folder(tree.root.c_str());
            ui_object* text = make_text(make_800x600_root(), nullptr, 40, false);
            set_text_from_file_with_index(text, "uidata\\sections.txt", "#2");
        },
        testing::ExitedWithCode(10), "Index #2 not found in uidata.sections.txt \\(.library.ui.utext:176\\)");
}

// ---- Drawing ----

static bool ink(int32_t code, int32_t column, int32_t row)
{
    // The callers also ask about pixels around the cell, where the table has no bits and a
    // negative column would be an invalid shift.
    if (column < 0 || column > 4 || row < 0 || row > 8)
        return false;
    // Each character has nine bytes, one per row from the top, with the leftmost column in the
    // highest bit: column 4 is tested with 0x80 >> 4 = 0x08.
    return character_cells_5x9[code * 9 + row] & (0x80 >> column);
}

TEST(text_draw, a_shadow_is_black_one_pixel_down_right_under_the_colour)
{
    ui_object* root = make_800x600_root();
    ui_object* text = make_text(root, "K", 40, false);
    uint16_t green = GetRGBColour(0, 255, 0);
    set_attr(text, {tag_text_colour, green, tag_shadowed, 1, 0});
    // Chosen before clear_screen, so that the clear goes to the screen that paint draws on and
    // pixel reads.
    set_active_screen(menu_screen);
    uint16_t grey = GetRGBColour(160, 160, 160);
    // Grey differs from both the text and its black shadow, so a pixel drawn where none belongs
    // shows up.
    clear_screen(grey);
    paint();
    // Goes past the 5 x 9 cell on each side: the shadow reaches column 5 and row 9, and beyond
    // that the background must be untouched.
    for (int32_t row = -1; row <= 10; row++) {
        for (int32_t column = -1; column <= 6; column++) {
            // The text is asked first because it lies over the shadow. A shadow pixel comes from
            // the ink one column left and one row up, so ink at 2, 3 darkens 3, 4 unless that
            // pixel is green itself.
            uint16_t expected = ink('K', column, row) ? green : ink('K', column - 1, row - 1) ? 0 : grey;
            EXPECT_EQ(pixel(100 + column, 100 + row), expected) << column << ", " << row;
        }
    }
}

// The object drawn with wrap, beside each line of the table printed at its row.
TEST(text_draw, wrapped_lines_show_as_the_line_table_has_them_with_the_selection_bar)
{
    ui_object* root = make_800x600_root();
    ui_object* text = make_text(root, "a bcdefghijklm one two", 40, true);
    // Lines count from 0, so the selected line is the second one, "bcdefg".
    set_attr(text, {tag_move_right, 1, tag_selectable, 1, tag_selected_line, 1, 0});
    set_active_screen(menu_screen);
    clear_screen(0);
    paint();
    // Copied because the comparison picture is drawn on the same screen after it has been cleared.
    std::vector<uint16_t> drawn(menu_screen->pixels, menu_screen->pixels + 800 * 600);

    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines, (std::vector<std::string>{"a ", "bcdefg", "hijklm ", "one ", "two"}));
    clear_screen(0);
    fill_clipped_rgb_block(100, 110, 140, 119, GetRGBColour(80, 80, 80));     // the whole second row
    for (size_t k = 0; k < lines.size(); k++)
        draw_text_shadowed(&rgb_5x9, lines[k].c_str(), 103, 100 + 10 * static_cast<int32_t>(k),
                           GetRGBColour(255, 255, 255), 0);
    std::vector<uint16_t> expected(menu_screen->pixels, menu_screen->pixels + 800 * 600);
    // Compares as a single truth value, so a mismatch does not print the pixels of two whole
    // screens.
    EXPECT_TRUE(drawn == expected);
}

TEST(text_file, the_generated_indexed_file_gives_its_sections)
{
    register_read_only_path(SKARN_TEST_DATA);
    ui_object* text = make_text(make_800x600_root(), nullptr, 300, true);
    set_attr(text, {tag_text_from_file_with_index, "UIDATA\\UITEXTS.TXT", "#2", 0});
    EXPECT_STREQ(get_object_text(text), "Barents Sea\nIndian Ocean\nAlbania\nHome training zone\n");
    set_attr(text, {tag_text_from_file_with_index, "uidata\\uitexts.txt", "#1", 0});
    reline_text(text);
    // At least four lines are needed for the loop below to check two or more of them.
    EXPECT_GT(get_object_text_number_of_lines(text), 3);
    for (int32_t k = 0; k + 2 < get_object_text_number_of_lines(text); k++) {     // the wrapped ones
        std::string line(get_object_text_for_line(text, k), get_object_text_for_line(text, k + 1));
        // The 6 taken off is the advance of the trailing space, which wrapping leaves on the line
        // even when it no longer fits.
        EXPECT_LE(get_font_string_width(&rgb_5x9, line.c_str()) - 6, 300) << line;   // a space may hang over
        EXPECT_EQ(line.back(), ' ') << line;
    }
}
