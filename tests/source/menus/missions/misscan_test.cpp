// tests/source/menus/missions/misscan_test.cpp
#include "source/menus/missions/misscan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skarn;

TEST(scan_mission_line, reads_each_pattern_as_scanf_does_and_refuses_short_or_huge_numbers)
{
    // The numbers column lists what was read before the scan stopped, also for a line that fails:
    // "12" against the time pattern gives whole 0 but still leaves 12 behind.
    struct {
        const char* pattern;
        const char* line;
        int whole;
        std::vector<int32_t> numbers;
    } cases[] = {
        {scan_one, "42", 1, {42}},
        {scan_one, "  -7 and more", 1, {-7}},           // blanks skipped, the rest not looked at
        {scan_one, "+3", 1, {3}},
        {scan_one, "", 0, {}},
        {scan_one, "x1", 0, {}},                        // no digits
        {scan_one, "-", 0, {}},
        {scan_one, "123456789012", 0, {}},              // past 32 bits
        {scan_one, "2147483647", 1, {2147483647}},
        {scan_one, "-2147483648", 1, {INT32_MIN}},
        {scan_one, "2147483648", 0, {}},
        {scan_time, "12:30", 1, {12, 30}},
        {scan_time, "12", 0, {12}},
        {scan_time, "12: 30", 1, {12, 30}},             // a blank before a number is skipped
        {scan_time, "12 :30", 0, {12}},                 // but not before a colon
        {scan_time_with_seconds, "12:00:00", 1, {12, 0, 0}},
        {scan_time_with_seconds, "12:00", 0, {12, 0}},
        {scan_time_with_seconds, "12:00:999999999999", 0, {12, 0}},
        {scan_sector_side, "30,31 2", 1, {30, 31, 2}},
        {scan_sector_side, "30,312", 0, {30, 312}},     // the blank takes no blanks; no third
        {scan_sector_side, "30,31", 0, {30, 31}},
        {scan_sector_side, "30,31     1", 1, {30, 31, 1}},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps numbers of the line before out of the comparison.
        scanned_values v;
        int whole = scan_mission_line(c.line, c.pattern, v);
        EXPECT_EQ(whole, c.whole) << c.pattern << " | " << c.line;
        // Building the vector from number_count checks the count together with the values, so a
        // number too many fails as well as a wrong one.
        EXPECT_EQ(std::vector<int32_t>(v.numbers, v.numbers + v.number_count), c.numbers)
            << c.pattern << " | " << c.line;
    }
}

TEST(scan_mission_line, takes_a_letter_and_the_rest_of_the_line)
{
    // One record serves all the scans here on purpose: each call has to replace the results of the
    // one before, or a failed scan would appear to have read the old letter or text.
    scanned_values v;
    ASSERT_EQ(scan_mission_line("7,B", scan_number_letter, v), 1);
    EXPECT_EQ(v.numbers[0], 7);
    EXPECT_EQ(v.letter, 'B');
    EXPECT_EQ(scan_mission_line("7,", scan_number_letter, v), 0);
    // Only the number was converted; the missing letter stops the scan after it.
    EXPECT_EQ(v.count, 1);
    EXPECT_EQ(scan_mission_line("7, ", scan_number_letter, v), 1);   // %c takes a blank too
    EXPECT_EQ(v.letter, ' ');

    // The comma after the number ends that field, while later commas belong to the text, which
    // runs to the end of the line.
    ASSERT_EQ(scan_mission_line("3,Enemy convoy, heading north", scan_number_text, v), 1);
    EXPECT_EQ(v.numbers[0], 3);
    EXPECT_STREQ(v.text, "Enemy convoy, heading north");
    EXPECT_EQ(scan_mission_line("3,", scan_number_text, v), 0);
    // An empty rest of line counts as no text, and the pointer to the earlier text must be gone.
    EXPECT_EQ(v.text, nullptr);
    EXPECT_EQ(scan_mission_line("3", scan_number_text, v), 0);
}

TEST(scan_mission_integers, reads_n_numbers_with_a_trailing_comma_or_a_name)
{
    std::string target;
    for (int i = 1; i <= 26; i++)
        target += std::to_string(i) + ",";              // the gameplay writer's trailing comma
    scanned_values v;
    ASSERT_EQ(scan_mission_integers(target.c_str(), 26, false, v), 1);
    EXPECT_EQ(v.number_count, 26);
    EXPECT_EQ(v.numbers[25], 26);
    // Takes off only the last comma, showing that it is optional after the final number.
    std::string without = target.substr(0, target.size() - 1);
    EXPECT_EQ(scan_mission_integers(without.c_str(), 26, false, v), 1);
    // The first "26," in the string is the last entry, so the cut leaves the numbers 1 to 25, one
    // short of what is asked for.
    std::string short_line = target.substr(0, target.find("26,"));
    EXPECT_EQ(scan_mission_integers(short_line.c_str(), 26, false, v), 0);
    EXPECT_EQ(v.number_count, 25);

    std::string installation;
    for (int i = 1; i <= 18; i++)
        installation += std::to_string(i * 100) + ",";
    // With the name asked for, what follows the comma of the eighteenth number is the text. The
    // same line without a name is refused below, though all its numbers are there and a trailing
    // comma is otherwise allowed.
    std::string named = installation + "Northern airfield";
    ASSERT_EQ(scan_mission_integers(named.c_str(), 18, true, v), 1);
    EXPECT_EQ(v.numbers[17], 1800);
    EXPECT_STREQ(v.text, "Northern airfield");
    EXPECT_EQ(scan_mission_integers(installation.c_str(), 18, true, v), 0);   // no name

    std::string waypoint = "1,2,3,4,5,6,7,8,9,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    EXPECT_EQ(scan_mission_integers(waypoint.c_str(), 25, false, v), 1);
    std::string huge = "1,2,3,999999999999,5";
    EXPECT_EQ(scan_mission_integers(huge.c_str(), 5, false, v), 0);
    // The scan stops at the number that does not fit 32 bits: the three before it are kept, and
    // the 5 after it is never reached.
    EXPECT_EQ(v.number_count, 3);
    // The line holds a good number, so it is the count that is refused: it must lie between 1 and
    // max_scanned_numbers.
    EXPECT_EQ(scan_mission_integers("1", 0, false, v), 0);
    EXPECT_EQ(scan_mission_integers("1", max_scanned_numbers + 1, false, v), 0);
}

TEST(scan_world_values, reads_each_tag_by_its_pattern_and_passes_over_the_rest)
{
    std::string target;
    for (int i = 1; i <= 26; i++)
        target += std::to_string(i) + ",";
    struct {
        int32_t tag;
        std::string line;
        // Three outcomes: 1 for a line that fits the tag's pattern, 0 for one that does not, and
        // -1 for a line passed over. A comment line gives -1 even under tag 39, where other short
        // data gives 0, so a caller can tell a bad line from one to skip.
        int result;
    } cases[] = {
        {26, "1", 1},                           // SIDE
        {26, "one", 0},
        {61, "12:30", 1},                       // TIME
        {62, "12:30", 0},                       // TIME WITH SECONDS
        {34, "1250,0,0,0,0,0,0", 1},            // CARRIER DRONE DATA
        {34, "1250,0,0", 0},
        {39, "2,1,2,3,0,8640,0,0,0,0,0,0,0,0,0,0,0,0,100,0,0,0,0,0,0", 1},
        {39, "2,1,2,3", 0},
        {81, "30,31 2", 1},                     // GAMEPLAY SIDES
        {140, target, 1},                       // the trailing comma of GAMEPLAY TARGET RECORD
        {142, "7,B", 1},
        {139, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,Harbour", 1},
        {164, "1,a and b", 1},                  // DEBRIEF LOGIC
        {80, "1", 0},                           // GAMEPLAY takes no data
        {80, "# a comment", -1},
        {39, "# under a tag that takes values", -1},
        {63, "1,2,3", -1},                      // START AIRBORNE: ignored
        {0, "anything", -1},                    // an unknown tag
        {24, "1", -1},                          // TASK: the tag line acts
    };
    for (const auto& c : cases) {
        scanned_values v;
        // The tag and the line are printed on failure because many cases share a tag and differ
        // only in their text.
        EXPECT_EQ(scan_world_values(c.tag, c.line.c_str(), v), c.result) << c.tag << " | " << c.line;
    }
}
