// tests/library/os/file_test.cpp
#include "library/os/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/files.h"
#include "tests/support/file_tree.h"

using namespace skarn;

// Runs the file functions against two temporary folders, a user folder searched first and a data
// folder registered as the read-only path. Tests write files in one letter case and ask for them
// in another, usually with backslashes, then check return values, handle state and what is left on
// disk. Fatal errors end the process with code 255, so they run in a child process through
// EXPECT_EXIT. The folders, the hooks and the loader's queue are global state, which is why the
// fixtures prepare it before a test body starts. The background tests also turn the test thread
// into a scheduler thread, and loading then advances while that thread yields.
static const char here[] = "\\source\\test";

// A user folder and a data folder, the data folder registered as the read-only path.
struct files : testing::Test {
    file_tree user;
    file_tree data;
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");   // the child works in this same tree
        platform::set_user_folder(user.root.c_str());
        // Registered again before each test because read_only_path is global, and one test here
        // leaves it at D:\SKARN\DATA\.
        register_read_only_path(data.root.c_str());
    }
    // The hook is global too. The one installed by the long-read test calls ftell on a stream that
    // the test closes, so it must not outlive that test.
    void TearDown() override { fragment_hook = nullptr; }
};

// Collects the names of a listing in the order the library gives them, which lets a test compare
// order and content in one step. The list is released through its first entry, so that pointer is
// kept while e walks. For an empty listing it is null, and destroy_directory_list is still called
// with it.
static std::vector<std::string> list(const char* directory, const char* pattern)
{
    std::vector<std::string> names;
    directory_entry* first = get_directory_list(directory, pattern);
    for (directory_entry* e = first; e; e = get_next_file(e)) {
        // The name is copied into a std::string here, so it stays valid after the list is
        // destroyed.
        names.push_back(get_file_name(e));
        EXPECT_EQ(is_directory(e), 0);
    }
    destroy_directory_list(first);
    return names;
}

TEST_F(files, a_name_in_any_letter_case_finds_the_file_in_either_folder)
{
    // One file in each folder, both spelled in mixed case on disk, so neither can be found by an
    // exact match with the names in the table.
    user.write("menuscrn/Payload.bmp", "user");
    data.write("3ddata/smoke.RAW", "data!");
    struct { const char* name; const char* contents; } cases[] = {
        {"3DDATA\\SMOKE.RAW", "data!"}, {"3ddata/Smoke.raw", "data!"},
        {"MENUSCRN\\PAYLOAD.BMP", "user"}, {"menuscrn\\payload.bmp", "user"},
    };
    for (auto c : cases) {
        // The length leaves out the terminator, so "data!" loads 5 bytes. The zeroed 8-byte buffer
        // supplies the end of the string for the comparison below.
        size_t n = std::strlen(c.contents);
        EXPECT_EQ(file_exists(c.name), 1) << c.name;
        EXPECT_EQ(get_file_name_size(c.name), static_cast<int32_t>(n)) << c.name;
        char buffer[8] = {};
        EXPECT_EQ(load_file_verbose(c.name, buffer, static_cast<int32_t>(n), here, 1), 1);
        EXPECT_STREQ(buffer, c.contents);
    }
    // A name that is merely the beginning of an existing one must not match.
    EXPECT_EQ(file_exists("3ddata\\smoke.ra"), 0);
    EXPECT_EQ(get_file_name_size("missing"), 0);
    EXPECT_EQ(file_exists("3ddata"), 0);       // a folder is not a file
}

TEST_F(files, the_user_folder_comes_first_and_a_data_file_opens_under_the_read_only_path)
{
    // "both.txt" matches both of these when case is ignored, so the contents show which folder was
    // searched first.
    user.write("Both.txt", "mine");
    data.write("BOTH.TXT", "theirs");
    data.write("india.WZ/only.dat", "abc");
    char buffer[8] = {};
    ASSERT_EQ(load_file_verbose("both.txt", buffer, 4, here, 1), 1);
    EXPECT_STREQ(buffer, "mine");

    // Mode 1 opens for reading: a write on such a handle is fatal, as the table of failures below
    // shows.
    file_handle* h = open_file_verbose("INDIA.wz\\ONLY.DAT", 1, 2, here, 1);
    ASSERT_NE(h, nullptr);
    // The handle's name is the read-only path followed by the caller's own spelling, not the
    // india.WZ/only.dat found on disk.
    EXPECT_EQ(std::string(h->name), data.root + "INDIA.wz\\ONLY.DAT");
    EXPECT_EQ(h->flags & file_on_read_only_medium, file_on_read_only_medium);
    EXPECT_EQ(read_file_verbose(h, buffer, 3, here, 1), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    close_file(h);
}

TEST_F(files, lists_are_sorted_without_regard_to_case_and_name_each_file_once)
{
    user.write("MISSIONS/b.msn", "");
    user.write("MISSIONS/Alpha.MSN", "");
    user.write("MISSIONS/notes.txt", "");
    // The same name as Alpha.MSN in the user folder apart from case. It must appear once, in the
    // user folder's spelling.
    data.write("missions/ALPHA.msn", "");
    data.write("missions/c.msn", "");
    data.write("missions/README", "");
    // A folder whose name fits *.msn, to show that folders are left out of the listing.
    data.folder("missions/sub.msn");
    EXPECT_EQ(list("Missions\\", "*.msn"),
              (std::vector<std::string>{"Alpha.MSN", "b.msn", "c.msn"}));
    // The pattern *.* also takes README, which has no dot, and the directory works without a
    // closing backslash. Plain byte order would put README before b.msn, since capitals come
    // before small letters.
    EXPECT_EQ(list("missions", "*.*"),
              (std::vector<std::string>{"Alpha.MSN", "b.msn", "c.msn", "notes.txt", "README"}));
    EXPECT_TRUE(list("nowhere", "*.*").empty());
    // A step above the root gives an empty list, just as a folder that does not exist does.
    EXPECT_TRUE(list("..", "*.*").empty());
}

TEST_F(files, open_modes_position_and_create_as_they_should)
{
    user.write("log.txt", "0123456789");
    file_handle* h = open_file_verbose("LOG.TXT", 3, 1, here, 1);       // append
    // Appending starts at the end of the 10 bytes already there, and the 2 written next make the
    // size 12, with no terminator stored.
    EXPECT_EQ(get_file_position(h), 10);
    EXPECT_EQ(write_string_file_verbose(h, "ab", here, 1), 2);
    EXPECT_EQ(get_file_size(h), 12);
    seek_file(h, 2);
    char buffer[16] = {};
    EXPECT_EQ(read_file_verbose(h, buffer, 3, here, 1), 3);
    EXPECT_STREQ(buffer, "234");
    // The read from 2 ended at 5, so one step back puts the X on position 4. It replaces the "4"
    // there, which shows that a handle opened for appending can still write in the middle.
    seek_file_relative(h, -1);
    EXPECT_EQ(write_string_file_verbose(h, "X", here, 1), 1);         // read, then write
    // No seek stands between the write and this read. The read has to carry on at position 5 and
    // deliver "56", whatever the stream needs to change direction.
    EXPECT_EQ(read_file_verbose(h, buffer, 2, here, 1), 2);            // write, then read
    EXPECT_EQ(std::string(buffer, 2), "56");
    close_file(h);
    EXPECT_EQ(user.read("log.txt"), "0123X56789ab");

    h = open_file_verbose("log.txt", 2, 0, here, 1);                   // new: emptied
    EXPECT_EQ(get_file_position(h), 0);
    close_file(h);
    EXPECT_EQ(user.read("log.txt"), "");

    h = open_file_verbose("Pilots\\New Pilot.LOG", 2, 0, here, 1);     // the folder is made
    write_string_file_verbose(h, "x", here, 1);
    close_file(h);
    // With no existing match to reuse, the caller's spelling becomes the name on disk.
    EXPECT_EQ(user.read("Pilots/New Pilot.LOG"), "x");
}

TEST_F(files, a_robust_handle_reopens_for_every_access_and_keeps_its_place)
{
    user.write("r.bin", "");
    file_handle* h = open_file_verbose("r.bin", 3, 2, here, 1);
    // From here on the stream is null between accesses, so the place in the file has to be
    // remembered by the handle itself.
    set_file_robust(h);
    EXPECT_EQ(h->stream, nullptr);
    EXPECT_EQ(write_string_file_verbose(h, "hello", here, 1), 5);
    // The second write must continue at 5. Had the reopening started at 0 or emptied the file, the
    // size below would be 6 and not 11.
    EXPECT_EQ(write_string_file_verbose(h, " world", here, 1), 6);
    EXPECT_EQ(h->stream, nullptr);
    EXPECT_EQ(get_file_size(h), 11);
    seek_file(h, 6);
    char buffer[8] = {};
    EXPECT_EQ(read_file_verbose(h, buffer, 5, here, 1), 5);
    EXPECT_STREQ(buffer, "world");
    close_file(h);
}

TEST_F(files, a_short_read_moves_the_position_by_what_arrived)
{
    user.write("s.bin", "abc");
    file_handle* h = open_file_verbose("s.bin", 1, 2, here, 1);
    char buffer[8];
    // Asks for 8 bytes of a 3-byte file. On a plain handle this is no error: the count returned
    // and the position are both 3. A handle given to set_file_complete treats the same situation
    // as fatal.
    EXPECT_EQ(read_file_verbose(h, buffer, 8, here, 1), 3);
    EXPECT_EQ(get_file_position(h), 3);
    close_file(h);
}

// The hook lambda captures nothing, so the stream it measures and the offsets it collects are
// shared with the test through these statics.
static std::FILE* watched_stream;
static std::vector<long> piece_ends;

TEST_F(files, long_reads_go_in_pieces_of_8192_and_stop_at_the_first_short_one)
{
    user.write("big.raw", std::string(20000, 'x'));
    // Runs after a piece has been read, so the offset it notes is where that piece ended. For
    // 20000 bytes the pieces are 8192, 8192 and 3616.
    fragment_hook = [] { piece_ends.push_back(std::ftell(watched_stream)); };
    std::vector<char> buffer(30000);
    watched_stream = std::fopen(user.path("big.raw").c_str(), "rb");
    EXPECT_EQ(fread_fragments(buffer.data(), 1, 20000, watched_stream), 20000u);
    EXPECT_EQ(piece_ends, (std::vector<long>{8192, 16384, 20000}));

    piece_ends.clear();
    std::rewind(watched_stream);
    // Asks for 300 items of 100 bytes, 30000 in all, and gets back 20000: the result counts bytes,
    // not items. After two full pieces 13616 bytes are still wanted, so the third piece asks for
    // 8192 and receives 3616. Reading ends there, without a fourth piece.
    EXPECT_EQ(fread_fragments(buffer.data(), 100, 300, watched_stream), 20000u);
    EXPECT_EQ(piece_ends, (std::vector<long>{8192, 16384, 20000}));   // the third piece comes up short
    std::fclose(watched_stream);
}

TEST_F(files, whole_files_load_and_save)
{
    data.write("Table.BIN", std::string("\x01\x02\x03\x04\x05", 5));
    // Starts at a value no load can produce, so the 5 below must have been written by the call.
    int32_t size = -1;
    void* block = load_variable_length_file_verbose("TABLE.bin", &size, here, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(block, "\x01\x02\x03\x04\x05", 5), 0);
    // The block belongs to the caller, who releases it with free.
    std::free(block);

    char buffer[8];
    // A file shorter than requested gives 0 here, whereas a file that does not exist is fatal, as
    // the table of failures shows.
    EXPECT_EQ(load_file_verbose("table.bin", buffer, 6, here, 1), 0);    // one byte short

    user.folder("Saved");
    EXPECT_EQ(save_file_verbose("SAVED\\Mission.MSN", "m1", 2, here, 1), 1);
    EXPECT_EQ(user.read("Saved/Mission.MSN"), "m1");
    EXPECT_EQ(save_file_verbose("saved\\mission.msn", "m2", 2, here, 1), 1);  // the match stays
    EXPECT_EQ(user.read("Saved/Mission.MSN"), "m2");
    // The second save went into the existing "Saved" folder and made no second folder in the
    // caller's spelling.
    EXPECT_FALSE(user.exists("saved"));
    EXPECT_EQ(save_file_verbose("saved", "x", 1, here, 1), 0);              // a folder

    delete_file("SAVED\\MISSION.MSN");
    EXPECT_FALSE(user.exists("Saved/Mission.MSN"));
    delete_file("table.bin");                                    // never in the data folder
    EXPECT_TRUE(data.exists("Table.BIN"));
    // Both levels are made by one call, as neither Logs nor Old existed before.
    create_directory("Logs\\Old");
    EXPECT_TRUE(user.exists("Logs/Old"));
    delete_directory("LOGS\\OLD");
    EXPECT_FALSE(user.exists("Logs/Old"));
}

TEST_F(files, a_save_interrupted_before_it_is_complete_keeps_the_old_file)
{
    user.write("log/current.log", "old log");
    // The hook is called when the new contents are about to replace the old file, and _exit ends
    // the child at that point without running exit handlers. Code 3 tells this ending apart from a
    // fatal error's 255. The hook is set in the child alone, and since the child works in the same
    // tree the parent can look at the file afterwards.
    EXPECT_EXIT(
        {
            platform::before_replace_hook = [](const char*) { _exit(3); };
            save_file_verbose("LOG\\CURRENT.LOG", "new log, longer", 15, here, 1);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(user.read("log/current.log"), "old log");
}

TEST_F(files, a_variable_length_load_that_comes_up_short_frees_its_block)
{
    // A kernel file claims a page of size and holds a few bytes: the read comes up short.
    const char* sys_file = "/sys/devices/system/cpu/online";
    if (!platform::is_regular_file(sys_file))
        GTEST_SKIP() << "no " << sys_file;
    // The link gives the kernel file a plain name inside the user folder. Its real path could not
    // be used, because a name beginning with a slash counts as missing.
    std::filesystem::create_symlink(sys_file, user.path("online"));
    int32_t size = -1;
    EXPECT_EQ(load_variable_length_file_verbose("online", &size, here, 1), nullptr);
    EXPECT_EQ(size, 0);      // the leak checker catches a block that is not freed
}

TEST_F(files, names_leaving_their_folder_are_missing_files)
{
    user.write("inside.txt", "in");
    std::string outside = user.root + "../skarn-outside.txt";
    // Covers a direct step up, a path that goes down one folder and up two, absolute names with
    // either slash, and a drive letter. The file inside.txt does exist in the user folder, so
    // ignoring the ".." would wrongly find it.
    for (const char* name : {"..\\inside.txt", "a\\..\\..\\inside.txt", "/etc/passwd",
                             "\\etc\\passwd", "C:\\windows\\win.ini"}) {
        EXPECT_EQ(file_exists(name), 0) << name;
        EXPECT_EQ(get_file_name_size(name), 0) << name;
    }
    // One step down and one up stays within the root. The folder sub does not exist, so the pair
    // has to cancel out in the name itself.
    EXPECT_EQ(file_exists("sub\\..\\inside.txt"), 1);
    // Tries the same target once by a relative and once by an absolute name. Besides the two
    // results, the disk is checked for a file written outside the tree.
    EXPECT_EQ(save_file_verbose("..\\skarn-outside.txt", "x", 1, here, 1), 0);
    EXPECT_EQ(save_file_verbose(outside.c_str(), "x", 1, here, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(files, the_name_limit_counts_the_game_name_alone)
{
    // The name is exactly at the limit: 95 letters and ".BIN" make 99. One more letter gives the
    // 96 that the patterns below expect, and a length of 100 that is refused.
    std::string name(max_file_name - 4, 'n');
    name += ".BIN";
    data.write(name, "x");           // the data folder in front is far longer than 99
    EXPECT_EQ(file_exists(name.c_str()), 1);
    std::string longer = "n" + name;
    // file_exists takes no caller's place, so the message ends with a place in the library. The
    // load below reports the file and line it was handed.
    EXPECT_EXIT(file_exists(longer.c_str()), testing::ExitedWithCode(255),
                "File name too long n{96}\\.BIN \\(\\\\library");
    // The null buffer does no harm because the length of the name is checked before any loading
    // begins.
    EXPECT_EXIT(load_file_verbose(longer.c_str(), nullptr, 1, "\\source\\pilot", 77),
                testing::ExitedWithCode(255),
                "File name too long n{96}\\.BIN \\(\\\\source\\\\pilot:77\\)");
}

TEST_F(files, read_only_paths_keep_a_folder_of_this_machine_and_the_drive_form)
{
    // A folder path keeps its letter case and gains a closing slash if it has none. The drive form
    // is turned into capitals with backslashes.
    register_read_only_path("/srv/skarn");
    EXPECT_STREQ(read_only_path, "/srv/skarn/");
    register_read_only_path("/Srv/Skarn/");
    EXPECT_STREQ(read_only_path, "/Srv/Skarn/");
    register_read_only_path("d:/skarn/Data");
    EXPECT_STREQ(read_only_path, "D:\\SKARN\\DATA\\");
    // With a read-only path that leads to no folder on this machine, a lookup reports a missing
    // file and does not fail.
    EXPECT_EQ(file_exists("anything"), 0);
}

// Regular expression text for a literal message.
static std::string literally(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Puts a backslash before characters that have a meaning in a pattern: "w.dat (f:1)"
        // becomes "w\.dat \(f:1\)". Otherwise the brackets would form a group and the brackets in
        // the message would go unmatched.
        if (std::strchr("\\^$.|?*+()[]{}", c))
            out += '\\';
        out += c;
    }
    return out;
}

TEST_F(files, failures_report_the_systems_fatal_texts)
{
    user.write("w.dat", "");
    user.write("short.dat", "ab");
    // Each entry pairs an action with the text expected from it. Where a message has two places in
    // brackets, the first is what the test passed in and the second lies in the library. The order
    // matters: the children work in the parent's tree, so a file removed by one action is gone for
    // the entries after it.
    struct { std::function<void()> action; std::string text; } cases[] = {
        {[] { open_file_verbose("missing.dat", 1, 2, "\\source\\game\\x", 12); },
         "Cannot Open file missing.dat (\\source\\game\\x:12) (\\library\\os\\file:368)"},
        {[] { open_file_verbose("w.dat", 1, 7, "f", 1); },
         "Cannot Open file w.dat (f:1) (\\library\\os\\file:368)"},
        {[] { char b[4]; read_file_verbose(open_file_verbose("w.dat", 2, 2, "f", 1), b, 4, "g", 2); },
         "Read file on Write Only file w.dat (g:2) (\\library\\os\\file:557)"},
        {[] { write_file_verbose(open_file_verbose("w.dat", 1, 2, "f", 1), "x", 1, "g", 3); },
         "Write file on Read Only File w.dat (g:3) (\\library\\os\\file:476)"},
        {[] {
             file_handle* h = open_file_verbose("short.dat", 1, 2, "f", 1);
             // Makes a short read fatal: 4 bytes are asked of a 2-byte file.
             set_file_complete(h);
             char b[4];
             read_file_verbose(h, b, 4, "g", 4);
         },
         "Read failed on file short.dat (g:4) (\\library\\os\\file:550)"},
        {[this] {
             file_handle* h = open_file_verbose("short.dat", 1, 2, "f", 1);
             set_file_robust(h);
             // The robust handle has closed its stream, so the read must open the file again, and
             // that fails once the file is gone. Entries that need short.dat have to come before
             // this one.
             std::filesystem::remove(user.path("short.dat"));
             char b[4];
             read_file_verbose(h, b, 1, "g", 5);
         },
         "Read file cannot open short.dat (g:5) (\\library\\os\\file:515)"},
        {[] { char b[1]; load_file_verbose("nothing", b, 1, "f", 1); },
         "Cannot open : Load File nothing (\\library\\os\\file:712)"},
        {[] { load_variable_length_file_verbose("nothing", nullptr, "f", 1); },
         "Cannot open : Load Variable Length File nothing (\\library\\os\\file:827)"},
        {[] { register_read_only_path("D"); }, "CD Rom Path Too Short (\\library\\os\\file:1505)"},
        {[] { register_read_only_path("data"); },
         "CD Rom Path has no drive specified (\\library\\os\\file:1510)"},
        {[] { register_read_only_path("D:data"); },
         "CD Rom Path has no directory separator after drive component (\\library\\os\\file:1515)"},
        {[] { open_cd_file_verbose("cd.dat", "f", 9); },
         "Cannot Open file " + data.root + "cd.dat (f:9) (\\library\\os\\file:1773)"},
        {[] { read_cd_file_verbose(open_file_verbose("w.dat", 1, 2, "f", 1), nullptr, 1, "g", 1); },
         "Read CD File from file that is not on CD !!! (\\library\\os\\file:1829)"},
        {[] { preread_cd_file_verbose(open_file_verbose("w.dat", 1, 2, "f", 1), 1, "g", 1); },
         "Read CD File from file that is not on CD !!! (\\library\\os\\file:1868)"},
        {[] {
             // Brings back the state in which no path is registered. This happens in the child, so
             // the parent's path is untouched.
             std::free(read_only_path);
             read_only_path = nullptr;
             open_cd_file_verbose("cd.dat", "f", 9);
         },
         "No ReadOnly Path for Open CD File\n (\\library\\os\\file:1765)"},
    };
    // The actions run one at a time in children of their own, so global state changed by one does
    // not reach the next.
    for (auto& c : cases)
        EXPECT_EXIT(c.action(), testing::ExitedWithCode(255), literally("FATAL *** " + c.text))
            << c.text;
}

TEST_F(files, cd_handles_read_from_the_read_only_path_and_fail_on_a_short_read)
{
    data.write("Movies/Intro.AVI", "abcd");
    file_handle* h = open_cd_file_verbose("MOVIES\\INTRO.avi", "f", 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(h->name), data.root + "MOVIES\\INTRO.avi");
    char b[8] = {};
    EXPECT_EQ(read_cd_file_verbose(h, b, 2, "g", 1), 2);
    EXPECT_STREQ(b, "ab");
    preread_cd_file_verbose(h, 2, "g", 1);
    // At most two of the four bytes are left, so a request for 4 comes up short. On a handle from
    // open_cd_file_verbose that is fatal without a call to set_file_complete. The child dies, and
    // the parent's handle is still open for the close below.
    EXPECT_EXIT(read_cd_file_verbose(h, b, 4, "g", 2), testing::ExitedWithCode(255),
                literally("Read failed on file " + data.root +
                          "MOVIES\\INTRO.avi (g:2) (\\library\\os\\file:1847)"));
    close_cd_file(h);
}

TEST_F(files, get_current_directory_always_terminates_the_buffer)
{
    char buffer[PATH_MAX];
    // Filled with a visible letter so that a missing terminator would show up in the comparison.
    std::memset(buffer, 'x', sizeof buffer);
    get_current_directory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::filesystem::current_path().string());
    // Two bytes have room for "/" and its terminator. A longer path must end in the fatal error
    // and not in a shortened name.
    char tiny[2];
    EXPECT_EXIT(get_current_directory(tiny, sizeof tiny), testing::ExitedWithCode(255),
                literally("FATAL *** Cannot Get Current Directory (\\library\\os\\file:1166)"));
    char joined[32];
    // The directory brings its own backslash, and the two parts are expected to be joined without
    // another.
    EXPECT_STREQ(get_file_spec(joined, "3ddata\\", "smoke.raw"), "3ddata\\smoke.raw");
}

// A death test's child ends through the exit handlers, never reaching the trees' destructors.
static std::string child_trees[2];
static void remove_child_trees()
{
    for (const std::string& t : child_trees)
        if (!t.empty())
            std::filesystem::remove_all(t);
}

// Background loading runs on the scheduler: the test thread becomes "System" and yields
// while the loader takes its turns.
struct background : files {
    // The queue links these records themselves, not copies, so they must stay alive while they are
    // in it. They start zeroed, which also makes the free calls in TearDown harmless for a record
    // that was not used.
    background_file a{}, b{};
    std::vector<char> a_data = pattern(600, 1), b_data = pattern(300, 7);
    char a_buffer[600] = {}, b_buffer[300] = {};

    // The seeds make the two files differ: one begins 1, 32, 63 and the other 7, 38, 69. Bytes
    // that land in the wrong buffer or are shifted by one are therefore noticed.
    static std::vector<char> pattern(size_t n, int seed)
    {
        std::vector<char> v(n);
        for (size_t i = 0; i < n; i++)
            v[i] = static_cast<char>(i * 31 + seed);
        return v;
    }
    void SetUp() override
    {
        // Has to come first: it creates the folders' registration and also selects the "fast"
        // death test style, which the next line replaces.
        files::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");   // threads do not survive a fork
        data.write("A.BIN", std::string(a_data.begin(), a_data.end()));
        user.write("b.bin", std::string(b_data.begin(), b_data.end()));
        // The roots are copied into statics because the exit handler cannot reach the fixture's
        // members.
        child_trees[0] = user.root;
        child_trees[1] = data.root;
        register_exit(remove_child_trees);
        application_active = 1;
        create_system_thread();
    }
    void TearDown() override
    {
        // The names in the records are heap memory that is still there after loading, so the
        // fixture releases them.
        std::free(a.name);
        std::free(b.name);
        files::TearDown();
    }
    // Yields until the record has left the queue; false if that never happens.
    bool finish(background_file& record)
    {
        // The limit turns a loader that makes no progress into a failed test rather than a hang.
        // The queue is walked from its head again after a yield, since the loader may have changed
        // the links meanwhile.
        for (int i = 0; i < 100000; i++) {
            bool in_queue = false;
            for (background_file* r = first_background_file; r; r = r->next)
                in_queue = in_queue || r == &record;
            if (!in_queue)
                return true;
            yield();
        }
        return false;
    }
};

TEST_F(background, two_files_load_256_bytes_a_turn_one_after_the_other)
{
    load_file_in_background_verbose("a.bin", a_buffer, 600, &a, "f", 1);
    load_file_in_background_verbose("B.BIN", b_buffer, 300, &b, "f", 2);
    EXPECT_NE(back_file_thread_id, 0u);
    EXPECT_NE(background_file_waiting, 0);
    std::vector<std::pair<int32_t, int32_t>> seen{{0, 0}};
    for (int i = 0; i < 100000 && first_background_file; i++) {
        yield();
        // Notes a pair only when it differs from the last one, so turns without progress leave no
        // trace in the sequence.
        if (seen.back() != std::make_pair(a.loaded, b.loaded))
            seen.emplace_back(a.loaded, b.loaded);
        if (a.loaded == 256) {
            // The ratio runs up to 255: 256 of 600 bytes is 256 * 255 / 600 = 108.8, cut to 108.
            EXPECT_EQ(get_background_file_load_ratio(&a), 108);
        }
    }
    // The 600 bytes arrive as 256, 256 and 88, the 300 as 256 and 44, and the second file does not
    // start until the first is complete.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{
                        {0, 0}, {256, 0}, {512, 0}, {600, 0}, {600, 256}, {600, 300}}));
    EXPECT_EQ(background_file_waiting, 0);
    EXPECT_EQ(get_background_file_load_status(&a), 1);
    EXPECT_EQ(std::vector<char>(a_buffer, a_buffer + 600), a_data);
    EXPECT_EQ(std::vector<char>(b_buffer, b_buffer + 300), b_data);
}

// A thread more urgent than the loader notes every step of the two records.
static background_file* watched[2];
static std::vector<std::pair<int32_t, int32_t>> steps;

static void watch_steps()
{
    set_priority(1);
    set_thread_non_graphics();
    for (;;) {
        std::pair<int32_t, int32_t> now{watched[0]->loaded, watched[1]->loaded};
        if (steps.empty() || steps.back() != now)
            steps.push_back(now);
        // Once both records have reached their sizes the function returns, which ends the thread.
        if (now == std::make_pair(watched[0]->size, watched[1]->size))
            return;
        yield();
    }
}

TEST_F(background, waiting_on_the_second_file_moves_it_first_and_the_first_resumes_later)
{
    load_file_in_background_verbose("a.bin", a_buffer, 600, &a, "f", 1);
    load_file_in_background_verbose("b.bin", b_buffer, 300, &b, "f", 2);
    // Lets the first file get exactly one piece in, so that the wait below interrupts it halfway.
    for (int i = 0; i < 100000 && a.loaded == 0; i++)
        yield();
    ASSERT_EQ(a.loaded, 256);
    watched[0] = &a;
    watched[1] = &b;
    // Started after that first piece, so the first pair it notes is 256 and 0.
    ASSERT_NE(create_thread("Watcher", watch_steps, 0), 0u);
    wait_for_file_to_load(&b);
    EXPECT_EQ(get_background_file_load_status(&b), 1);
    EXPECT_EQ(std::vector<char>(b_buffer, b_buffer + 300), b_data);
    ASSERT_TRUE(finish(a));
    // The first file may have left the queue before the watcher has had its turn to note the last
    // pair, so a few more yields are allowed for that.
    for (int i = 0; i < 100000 && steps.back() != std::make_pair(600, 300); i++)
        yield();
    // The second file's two pieces come between the first file's 256 and 512, which shows that the
    // wait put it ahead in the queue.
    EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{
                         {256, 0}, {256, 256}, {256, 300}, {512, 300}, {600, 300}}));
    EXPECT_EQ(std::vector<char>(a_buffer, a_buffer + 600), a_data);  // reopened at byte 256
}

TEST_F(background, an_aborted_file_stops_and_a_half_loaded_one_is_127_of_255)
{
    // Asks for 512 of the file's 600 bytes, so a single piece is half: 256 * 255 / 512 = 127.5,
    // cut to 127.
    load_file_in_background_verbose("a.bin", a_buffer, 512, &a, "f", 1);
    load_file_in_background_verbose("b.bin", b_buffer, 300, &b, "f", 2);
    for (int i = 0; i < 100000 && a.loaded == 0; i++)
        yield();
    EXPECT_EQ(get_background_file_load_ratio(&a), 127);
    abort_background_file_load(&a);
    // Aborting closes the stream at once. The count stays at 256 while the second file loads to
    // its end.
    EXPECT_EQ(a.stream, nullptr);
    ASSERT_TRUE(finish(b));
    EXPECT_EQ(a.loaded, 256);
    EXPECT_EQ(get_background_file_load_status(&b), 1);
    // An aborted record can be queued again, and the load then starts over and fills the whole
    // buffer.
    load_file_in_background_verbose("a.bin", a_buffer, 600, &a, "f", 3);   // the record again
    ASSERT_TRUE(finish(a));
    EXPECT_EQ(std::vector<char>(a_buffer, a_buffer + 600), a_data);
}

TEST_F(background, misuse_and_short_or_missing_files_are_fatal)
{
    EXPECT_EXIT(abort_background_file_load(&a), testing::ExitedWithCode(255),
                literally("Abort Background File Load which is not loading "
                          "(\\library\\os\\file:1327)"));
    // The second request comes while the record is still in the queue from the first.
    EXPECT_EXIT(
        {
            load_file_in_background_verbose("a.bin", a_buffer, 600, &a, "f", 1);
            load_file_in_background_verbose("a.bin", a_buffer, 600, &a, "f", 1);
        },
        testing::ExitedWithCode(255),
        literally("Load File In Background that was alread loading (\\library\\os\\file:1227)"));
    // The missing file is noticed when the loader gets its turn, not at the request, so finish has
    // to yield to it. The record carries the caller's place along, and the message can still name
    // it.
    EXPECT_EXIT(
        {
            load_file_in_background_verbose("none.bin", a_buffer, 100, &a, "\\source\\x", 5);
            finish(a);
        },
        testing::ExitedWithCode(255),
        "Cannot open : Load File in Background none\\.bin [0-9a-f]{8} 100 "
        "\\(\\\\source\\\\x:5\\) \\(\\\\library\\\\os\\\\file:1394\\)");
    static char big[1000];
    // The file holds 300 bytes, so the failure comes after a full piece of 256 and a partial one
    // of 44.
    EXPECT_EXIT(
        {
            load_file_in_background_verbose("b.bin", big, 1000, &b, "\\source\\y", 6);
            finish(b);
        },
        testing::ExitedWithCode(255),
        "Load File in Background came up short b\\.bin 300 of 1000 bytes \\(\\\\source\\\\y:6\\)");
}
