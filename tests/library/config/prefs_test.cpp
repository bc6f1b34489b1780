// tests/library/config/prefs_test.cpp
#include "library/config/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "tests/support/file_tree.h"

using namespace skarn;

// Exercises the preferences store through its free functions, checking both what a get returns and
// the exact bytes left in the file. SetUp names the user folder before it opens prefs.cfg, because
// the name is looked up in that folder, and TearDown closes the file so that the open store does
// not carry over into the next test. The tests edit the file behind the store's back through
// user.write and read it through user.read, without closing it first. Failures are seen as a
// result of 0, an untouched destination or a line on stderr.
struct prefs : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        set_preferences_filename("prefs.cfg");
    }
    void TearDown() override { do_save_preferences_file(); }
};

TEST_F(prefs, set_then_get_round_trips_at_once_and_writes_readable_lines)
{
    int32_t value = 0;
    char text[32];
    // Zero, a negative number and both ends of the 32-bit range must all be ordinary values:
    // whether a name exists is told by the return value alone, never by a reserved number.
    for (int32_t v : {640, -1, 0, INT32_MIN, INT32_MAX}) {
        set_preferences_int("Screen Width", v);
        ASSERT_EQ(get_preferences_int("Screen Width", &value), 1);
        EXPECT_EQ(value, v);
    }
    // The loop left INT32_MAX stored, so the value is set back to make the file text below
    // predictable.
    set_preferences_int("Screen Width", 640);
    set_preferences_string("Display Driver", "Primary \"Display\"");
    ASSERT_EQ(get_preferences_string("Display Driver", text, sizeof text), 1);
    EXPECT_STREQ(text, "Primary \"Display\"");
    // reg_datatype is a global that the last successful get leaves set to the kind of value it
    // found.
    EXPECT_EQ(reg_datatype, preference_text);
    // No save comes before this read, so each set must already have reached the disk. The quotes
    // inside the text are stored with a backslash before them.
    EXPECT_EQ(user.read("prefs.cfg"),
              "Screen Width = 640\nDisplay Driver = \"Primary \\\"Display\\\"\"\n");
}

TEST_F(prefs, missing_values_and_short_buffers_leave_the_destination_alone)
{
    // 77 and "default" are markers: a get that returns 0 must not have written even part of a
    // value over them.
    int32_t value = 77;
    char text[8] = "default";
    EXPECT_EQ(get_preferences_int("Nothing", &value), 0);
    EXPECT_EQ(value, 77);
    set_preferences_string("Pilot", "Maverick");            // 9 bytes with the zero
    // A text that does not fit is refused whole, not cut to seven letters and a zero.
    EXPECT_EQ(get_preferences_string("Pilot", text, 8), 0);
    EXPECT_STREQ(text, "default");
    char exact[9];
    // Nine bytes are exactly enough, so the size passed in counts the closing zero.
    EXPECT_EQ(get_preferences_string("Pilot", exact, 9), 1);
    EXPECT_STREQ(exact, "Maverick");
}

TEST_F(prefs, a_text_reads_as_an_integer_only_when_it_fits_four_bytes)
{
    // The text's bytes, closing zero included, are laid over the low end of the integer. "ab" is
    // 61 62 00, which replaces 44 33 22 and leaves the top byte 11, giving 0x11006261 on a
    // little-endian machine.
    struct { const char* text; int result; uint32_t expected; } cases[] = {
        {"", 1, 0x11223300},      // the zero alone replaces the low byte
        {"ab", 1, 0x11006261},
        {"abc", 1, 0x00636261},
        {"abcd", 0, 0x11223344},  // five bytes: not read
    };
    for (auto c : cases) {
        set_preferences_string("Key", c.text);
        // Set afresh for each case, with four different bytes, so that the result shows which of
        // them survived.
        int32_t value = 0x11223344;
        EXPECT_EQ(get_preferences_int("Key", &value), c.result) << c.text;
        EXPECT_EQ(static_cast<uint32_t>(value), c.expected) << c.text;
    }
}

TEST_F(prefs, names_compare_without_regard_to_case_and_keep_their_first_spelling)
{
    set_preferences_int("Object LOD Modifier", 3);
    // The second set must find the first entry and change its value; adding another line would
    // leave two entries for one name.
    set_preferences_int("OBJECT lod MODIFIER", 5);
    int32_t value = 0;
    ASSERT_EQ(get_preferences_int("object lod modifier", &value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(user.read("prefs.cfg"), "Object LOD Modifier = 5\n");
}

TEST_F(prefs, values_survive_closing_and_opening_again)
{
    set_preferences_int("Sound Volume", 12);
    set_preferences_string("Last Pilot", "Ice");
    do_save_preferences_file();
    int32_t value = 0;
    EXPECT_EQ(get_preferences_int("Sound Volume", &value), 0);   // closed
    // The store was closed above, so both values must now come from the disk. The upper-case name
    // has to lead to the existing prefs.cfg, or neither would be found.
    set_preferences_filename("PREFS.CFG");                        // the same file
    ASSERT_EQ(get_preferences_int("Sound Volume", &value), 1);
    EXPECT_EQ(value, 12);
    char text[8];
    ASSERT_EQ(get_preferences_string("Last Pilot", text, sizeof text), 1);
    EXPECT_STREQ(text, "Ice");
}

TEST_F(prefs, another_programs_edit_is_seen_and_never_overwritten)
{
    set_preferences_int("Detail", 1);
    // Both texts are 11 bytes long, so a store that judged by size and modification time alone
    // could miss the change and still answer 1.
    user.write("prefs.cfg", "Detail = 2\n");                   // same size, same instant
    int32_t value = 0;
    ASSERT_EQ(get_preferences_int("Detail", &value), 1);
    EXPECT_EQ(value, 2);

    user.write("prefs.cfg", "# written by the set-up program\nDetail = 3\nJoystick = 1\n");
    // The set has to start from the file as it is now: the foreign comment, the new Detail and the
    // unknown Joystick stay in place, and only the new line is added at the end.
    set_preferences_int("Mouse Speed", 4);
    EXPECT_EQ(user.read("prefs.cfg"),
              "# written by the set-up program\nDetail = 3\nJoystick = 1\nMouse Speed = 4\n");
}

TEST_F(prefs, hand_edited_lines_parse_and_bad_lines_are_kept_and_ignored)
{
    // The explicit length carries the zero byte in the middle, where a plain C string would end
    // after two bytes. It counts the literal's 11 bytes and its closing zero.
    std::string junk("\x01\x02\0\xff binary", 12);
    // The good lines cover spare blanks, a carriage return, a hexadecimal number, a quoted name
    // holding an equals sign, escapes and raw bytes.
    user.write("prefs.cfg", "  Hex Value  =  0x10  \r\n"
                            "\"Odd = Name\" = \"a\\tb\\x41\"\n"
                            "Raw = hex:01, 02,ff\n"
                            "no equals sign\n"
                            "Too Big = 4294967296\n"
                            "Unclosed = \"abc\n"
                            "Bad Hex = hex:1\n" + junk + "\n");
    int32_t value = 0;
    char text[16];
    ASSERT_EQ(get_preferences_int("hex value", &value), 1);
    EXPECT_EQ(value, 16);
    ASSERT_EQ(get_preferences_string("Odd = Name", text, sizeof text), 1);
    EXPECT_STREQ(text, "a\tbA");
    // With all bits set beforehand the untouched byte shows: 01 02 ff fill the three low bytes and
    // the fourth keeps its FF, giving 0xFFFF0201.
    value = -1;
    ASSERT_EQ(get_preferences_int("Raw", &value), 1);
    EXPECT_EQ(static_cast<uint32_t>(value), 0xFFFF0201u);
    EXPECT_EQ(reg_datatype, preference_bytes);
    // 4294967296 is 2^32, one more than 32 bits can hold. The others lack a closing quote, a
    // second hex digit or the equals sign. Each such line counts as absent and does not stop the
    // lines around it from being read.
    for (const char* name : {"Too Big", "Unclosed", "Bad Hex", "no equals sign"})
        EXPECT_EQ(get_preferences_int(name, &value), 0) << name;

    std::string before = user.read("prefs.cfg");
    set_preferences_int("Hex Value", 17);
    // Only the changed line is rewritten, in the plain form and without its carriage return. What
    // follows the first newline must come back byte for byte, bad lines and binary bytes included.
    EXPECT_EQ(user.read("prefs.cfg"), "Hex Value = 17\n" + before.substr(before.find('\n') + 1));
}

TEST_F(prefs, a_huge_file_is_read_safely_and_not_cut_short)
{
    // Three MiB of bytes without a newline follow one good line, well past the part of the file
    // that is read.
    std::string huge = "First = 1\n" + std::string(3 << 20, '\x80');
    user.write("prefs.cfg", huge);
    int32_t value = 0;
    ASSERT_EQ(get_preferences_int("First", &value), 1);
    EXPECT_EQ(value, 1);
    testing::internal::CaptureStderr();
    // The store holds only the start of this file, so writing it back would lose the rest. The set
    // must refuse with a message and leave the file as it was.
    set_preferences_int("Second", 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
    EXPECT_EQ(user.read("prefs.cfg"), huge);
}

TEST_F(prefs, a_line_cut_at_the_size_limit_is_not_read)
{
    // "Zoom = 123456" starts before the first MiB and ends after it.
    std::string start = "First = 1\n";
    // The filler brings the text to 8 bytes short of 1 MiB: 10 for the start, 2 for "# ", the
    // dashes and 1 for the newline. Just "Zoom = 1" then fits below the limit, and a reader that
    // took the cut line as whole would return 1.
    std::string filler = "# " + std::string((1 << 20) - start.size() - 2 - 1 - 8, '-') + "\n";
    user.write("prefs.cfg", start + filler + "Zoom = 123456\n");
    set_preferences_filename("prefs.cfg");
    int32_t value = 0;
    ASSERT_EQ(get_preferences_int("First", &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(get_preferences_int("Zoom", &value), 0);
}

TEST_F(prefs, a_fifo_in_place_of_the_file_is_not_waited_on)
{
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
    // plain open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(user.path("pipe.cfg").c_str(), 0644), 0);
    set_preferences_filename("pipe.cfg");
    int32_t value = 0;
    EXPECT_EQ(get_preferences_int("Zoom", &value), 0);
}

TEST_F(prefs, a_value_that_cannot_be_written_is_reported_once_and_kept_for_the_session)
{
    set_preferences_int("Kept", 1);
    // The temporary file is gone before it can be put in place, as on a failing disk.
    platform::before_replace_hook = [](const char* temporary) { unlink(temporary); };
    testing::internal::CaptureStderr();
    // Both writes fail, yet only the first may report it.
    set_preferences_int("Kept", 2);
    set_preferences_int("Also", 3);
    // Cleared before any ASSERT can leave the test early, since the hook is global and would spoil
    // later writes too.
    platform::before_replace_hook = nullptr;
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("cannot be written"), std::string::npos);
    // The first and the last occurrence are at the same position only when the message appears
    // once.
    EXPECT_EQ(report.find("cannot be written"), report.rfind("cannot be written"));
    int32_t value = 0;
    // Memory and disk now differ: the session goes on with 2 while the file keeps the last value
    // that was written, 1.
    ASSERT_EQ(get_preferences_int("Kept", &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(user.read("prefs.cfg"), "Kept = 1\n");
}

TEST_F(prefs, a_crash_between_the_temporary_file_and_the_rename_keeps_the_old_file)
{
    // The fast style forks the running test, so the child shares this folder and the open store.
    // The threadsafe style would run the test again from its start, with a tree of its own.
    GTEST_FLAG_SET(death_test_style, "fast");    // the child must write into this tree
    set_preferences_int("Ship", 1);
    // The hook is set in the child only. It ends the process when the temporary file is ready but
    // has not yet replaced prefs.cfg.
    EXPECT_EXIT(
        {
            platform::before_replace_hook = [](const char*) { _exit(3); };
            set_preferences_int("Ship", 2);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(user.read("prefs.cfg"), "Ship = 1\n");
    // Closing and opening again makes the next get read the disk instead of the parent's memory,
    // which holds 1 in either case.
    do_save_preferences_file();
    set_preferences_filename("prefs.cfg");
    int32_t value = 0;
    ASSERT_EQ(get_preferences_int("Ship", &value), 1);
    EXPECT_EQ(value, 1);
    set_preferences_int("Ship", 3);                // the leftover temporary file does no harm
    EXPECT_EQ(user.read("prefs.cfg"), "Ship = 3\n");
    EXPECT_FALSE(user.exists("prefs.cfg.tmp"));
}

// Uses no fixture, so that no file is open beforehand and the refused name leaves the store with
// nothing to write to.
TEST(prefs_name, a_name_leaving_the_user_folder_is_refused)
{
    file_tree user;
    platform::set_user_folder(user.root.c_str());
    testing::internal::CaptureStderr();
    set_preferences_filename("../prefs.cfg");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a file name"), std::string::npos);
    // With no file open the set is dropped, not kept in memory, so the get below finds nothing.
    set_preferences_int("A", 1);
    int32_t value = 0;
    EXPECT_EQ(get_preferences_int("A", &value), 0);
    do_save_preferences_file();
}
