// tests/source/menus/missions/missfile_test.cpp
#include "source/menus/missions/missfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "source/menus/missions/missions.h"
#include "source/startup.h"

using namespace skarn;

// Checks the tag table, the tag lookup, the line splitter and the two name builders, largely
// through tables of cases. The splitter hands lines to a callback; here keep_line stores them and,
// like a real reader, sets current_tag from tag lines. Several inputs are globals rather than
// arguments (current_tag, mission_sub_type, product_language), so the tests set them before the
// call, and the name tests put them back for whatever runs next.
TEST(tag_strings, hold_the_167_names_in_id_order_and_end_with_minus_one)
{
    // The id equals the index, so a tag number can be used directly as a subscript; the entry one
    // past the last carries -1 and a null name as end mark.
    for (int32_t i = 0; i < number_of_tags; i++) {
        EXPECT_EQ(tag_strings[i].id, i);
        ASSERT_NE(tag_strings[i].name, nullptr) << i;
    }
    EXPECT_EQ(tag_strings[number_of_tags].id, -1);
    EXPECT_EQ(tag_strings[number_of_tags].name, nullptr);
    EXPECT_STREQ(tag_strings[166].name, "TASK PRIORITY");
    EXPECT_STREQ(tag_strings[144].name, "DRONE LANDING CO_ORDS");
}

TEST(get_tag, matches_without_regard_to_case_and_trailing_blanks_but_not_leading_ones)
{
    // A name has to match whole: ":Time" gives 61 although ":Time with seconds" (62) begins with
    // it, and ":Titles" gives no tag.
    struct {
        const char* line;
        int32_t tag;
    } cases[] = {
        {":title", tag_title},           {":TITLE  ", tag_title},       {": TITLE", tag_unknown},
        {":Game Flow", tag_game_flow},   {":Drone cargo", 97},          {":Time with seconds", 62},
        {":Time", 61},                   {":EOF", tag_eof},             {":Titles", tag_unknown},
        {":", tag_unknown},              {":Mission Template", tag_mission_template},
    };
    for (auto c : cases) {
        // get_tag takes a writable char pointer, so the literal is copied first.
        std::string line = c.line;
        EXPECT_EQ(get_tag(line.data()), c.tag) << c.line;
    }
    std::string long_line = ":" + std::string(300, 'T');
    EXPECT_EQ(get_tag(long_line.data()), tag_unknown);
}

static std::vector<std::string> seen_lines;

static void keep_line(char* line, mission_record*)
{
    // The string copies the characters, because the buffer in lines_of is gone when the list is
    // compared.
    seen_lines.push_back(line);
    // A doubled colon marks plain text, so "::not a tag" leaves current_tag as it was.
    if (line[0] == ':' && line[1] != ':')
        current_tag = get_tag(line);
}

static std::vector<std::string> lines_of(const std::string& text)
{
    // Both globals outlive a call; without the reset, the tag left by a text with :EOF would still
    // be set when the next text starts.
    seen_lines.clear();
    current_tag = 0;
    begin_mission_file("lines.txt", 0);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('!');      // the byte the terminator takes
    // The size leaves out the extra byte, so a terminator written just behind the text stays
    // inside the buffer, even for an empty text.
    fragment_into_lines(buffer.data(), static_cast<int32_t>(text.size()), keep_line, nullptr);
    return seen_lines;
}

TEST(fragment_into_lines, follows_the_line_rules)
{
    using lines = std::vector<std::string>;
    struct {
        std::string text;
        lines expected;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"abc\rdef\n", {"abc"}},                         // a carriage return ends the text
        {"a\nlast", {"a"}},                              // no line feed: the line is lost
        {"a\r", {}},                                     // a carriage return alone ends nothing
        {"\n\n x\n\n", {" x"}},                          // empty lines skipped, blanks kept
        {"x\ty\n", {"x y"}},                             // a tab reads as a blank
        {":Title\nt\n:EOF\n:Title\nafter\n", {":Title", "t", ":EOF"}},   // nothing after EOF
        {"::not a tag\n", {"::not a tag"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(c.text), c.expected) << c.text;
}

TEST(fragment_into_lines, logs_a_last_line_without_its_line_feed_by_the_file)
{
    install_debug_log();
    EXPECT_EQ(lines_of("x\ny"), std::vector<std::string>{"x"});
    EXPECT_NE(std::strstr(debug_line, "lines.txt"), nullptr) << debug_line;
}

TEST(create_mission_name, builds_the_zone_word_the_kind_letter_and_the_number)
{
    // Zone 1, kind 3, sub type 2, number 7 gives BAREN + G + 07. Zone 4 gets no letter for kinds 1
    // and 3, kind 6 takes no number, and kind 5 turns 9 into 01. Numbers are padded to two digits,
    // but 299 keeps its three.
    struct {
        int32_t zone, kind, sub_type, number;
        const char* name;
    } cases[] = {
        {1, 3, 2, 7, "BARENG07"},  {4, 2, 3, 12, "USAH12"},  {2, 6, 0, 0, "INDIAMC"},
        {3, 4, 0, 21, "ALBANC21"}, {1, 5, 0, 9, "BARENM01"}, {1, 3, 0, 7, "BAREN07"},
        {4, 1, 0, 7, "USA07"},     {4, 3, 2, 5, "USA05"},    {4, 10, 0, 30, "USA30"},
        {2, 1, 0, 1, "INDIAQ01"},  {3, 3, 6, 40, "ALBANR40"}, {1, 2, 1, 3, "BARAN03"},
        {1, 14, 0, 7, "BARENY07"}, {1, 15, 0, 7, "BAREN07"}, {1, 1, 0, 299, "BARENQ299"},
        {1, 4, 0, -2147483647, "BARENC-21"},               // a number that does not fit is cut
    };
    for (auto c : cases) {
        // The sub type reaches create_mission_name through this global, so it must be set before
        // the call.
        mission_sub_type = c.sub_type;
        char* name = create_mission_name(c.zone, c.kind, c.number);
        EXPECT_STREQ(name, c.name) << c.zone << " " << c.kind << " " << c.number;
        // The name is a heap block that the caller has to free.
        std::free(name);
    }
    mission_sub_type = 0;
}

TEST(create_mission_name_with_language_path, puts_the_language_folder_in_front)
{
    struct {
        int32_t language;
        const char* name;
    } cases[] = {{1, "BARENQ01"}, {2, "usa\\BARENQ01"}, {3, "french\\BARENQ01"},
                 {6, "italian\\BARENQ01"}, {7, "BARENQ01"}};
    for (auto c : cases) {
        product_language = c.language;
        char* name = create_mission_name_with_language_path(1, 1, 1);
        EXPECT_STREQ(name, c.name) << c.language;
        std::free(name);
    }
    product_language = 1;
}
