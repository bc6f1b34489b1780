// tests/platform/files_test.cpp
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_tree.h"

// Tries the platform file functions on real folders. Apart from the wildcard table, each test
// builds its own file_tree, calls the functions on paths inside it and compares the answer with
// what is then on disk. Lookup, listing and folder queries come first, then the saves: alone, from
// four threads, nested one in another through before_replace_hook, and cut short by SIGKILL. The
// saves are held to one rule: a reader finds one whole content, and a finished save leaves no
// second name in the folder. The hook is shared by the whole process, so the test that sets it
// also has to clear it.
TEST(resolve_path, matches_every_component_without_regard_to_case)
{
    file_tree tree;
    tree.write("3ddata/smoke.raw", "s");
    tree.write("india.wz/Menuscrn/Payload.BMP", "p");
    // The path is compared only where found is true. Parts missing on disk are accepted for
    // writing alone and keep the caller's spelling: 3DDATA\New File.LOG takes 3ddata from the disk
    // and New File.LOG from the name. A pair such as x\.. cancels out even though x does not
    // exist, but a\..\..\secret goes one down and two up and is refused in both modes.
    struct { const char* name; bool writing; bool found; const char* path; } cases[] = {
        {"3DDATA\\SMOKE.RAW", false, true, "3ddata/smoke.raw"},
        {"India.WZ\\menuscrn\\payload.bmp", false, true, "india.wz/Menuscrn/Payload.BMP"},
        {"india.WZ\\", false, true, "india.wz"},
        {".\\3ddata\\.\\x\\..\\smoke.raw", false, true, "3ddata/smoke.raw"},
        {"3ddata\\missing.raw", false, false, ""},
        {"3DDATA\\New File.LOG", true, true, "3ddata/New File.LOG"},
        {"NEWDIR\\Deeper\\File", true, true, "NEWDIR/Deeper/File"},
        {"3DDATA\\SMOKE.RAW", true, true, "3ddata/smoke.raw"},
        {"..\\secret", false, false, ""},
        {"a\\..\\..\\secret", true, false, ""},
        {"\\etc\\passwd", false, false, ""},
        {"/etc/passwd", true, false, ""},
        {"C:\\autoexec.bat", false, false, ""},
    };
    for (auto c : cases) {
        std::string path;
        EXPECT_EQ(platform::resolve_path(tree.root.c_str(), c.name, c.writing, path), c.found)
            << c.name;
        if (c.found) {
            // The expected path is joined to tree.root with no separator between, so the root must
            // already end in one.
            EXPECT_EQ(path, tree.root + c.path) << c.name;
        }
    }
}

TEST(resolve_path, prefers_the_exact_spelling_then_the_lowest_name)
{
    file_tree tree;
    // These three names differ only in case, so the test needs a file system that tells case
    // apart; elsewhere they would be one file.
    tree.write("data.BIN", "1");
    tree.write("DATA.bin", "2");
    tree.write("Data.bin", "3");
    std::string path;
    ASSERT_TRUE(platform::resolve_path(tree.root.c_str(), "Data.bin", false, path));
    EXPECT_EQ(path, tree.root + "Data.bin");
    // No file is spelled data.bin exactly, so the lowest name by byte value wins: D (0x44) sorts
    // before d (0x64), and DATA before Data because A (0x41) is below a (0x61).
    ASSERT_TRUE(platform::resolve_path(tree.root.c_str(), "data.bin", false, path));
    EXPECT_EQ(path, tree.root + "DATA.bin");
}

TEST(wildcard_match, follows_the_directory_search_rules)
{
    // The DOS search rules differ from shell globbing: *.* takes README, which has no dot, and a.*
    // takes a plain a. A star may stand for nothing, but a question mark needs a character, so
    // pilot?.log refuses pilot.log. The last part must reach the end of the name: aXXbYY has no c
    // left for a*b*c.
    struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "MISSION.MSN", true}, {"*.*", "README", true}, {"*.*", "a.b.c", true},
        {"*.msn", "Strike1.MSN", true}, {"*.msn", "Strike1.msnx", false},
        {"pilot?.log", "PILOT7.LOG", true}, {"pilot?.log", "pilot.log", false},
        {"*", "", true}, {"a.*", "a", true}, {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false}, {"", "x", false},
    };
    for (auto c : cases)
        EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match)
            << c.pattern << " " << c.name;
}

TEST(list_folder_files, lists_regular_files_only)
{
    file_tree tree;
    tree.write("b.txt", "");
    tree.write("A.TXT", "");
    tree.folder("sub");
    auto names = platform::list_folder_files(tree.root.c_str());
    // The order of a listing is up to the file system, so it is sorted before the comparison;
    // upper case comes first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt"}));
    // A missing folder gives an empty list, so a caller cannot tell it from an empty folder by
    // this result.
    EXPECT_TRUE(platform::list_folder_files(tree.path("none").c_str()).empty());
}

TEST(create_folder, makes_and_removes_folders_and_says_why_not)
{
    file_tree tree;
    // The trailing slash makes b a parent too; without it only a would be made.
    ASSERT_TRUE(platform::create_parent_folders(tree.path("a/b/")));
    EXPECT_TRUE(platform::is_folder(tree.path("a/b").c_str()));
    // A folder that is already there counts as a failure, and errno is what tells it from the
    // missing parent below.
    EXPECT_FALSE(platform::create_folder(tree.path("a/b").c_str()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(platform::create_folder(tree.path("none/c").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(platform::remove_folder(tree.path("a").c_str()));   // not empty
    EXPECT_TRUE(platform::remove_folder(tree.path("a/b").c_str()));
    EXPECT_FALSE(tree.exists("a/b"));
}

TEST(file_queries, size_real_path_and_current_folder_describe_what_is_there)
{
    file_tree tree;
    tree.write("five", "12345");
    tree.folder("sub");
    std::filesystem::create_directory_symlink(tree.path("sub"), tree.path("link"));
    EXPECT_EQ(platform::file_size(tree.path("five").c_str()), 5);
    // A missing file gives -1 because 0 is the size of an empty one.
    EXPECT_EQ(platform::file_size(tree.path("none").c_str()), -1);

    std::string resolved;
    // The path goes through the link into sub, up to the tree's folder, through the link again and
    // ends in a dot, so links, double dots and single dots all have to be resolved.
    ASSERT_TRUE(platform::real_path(tree.path("link/../link/.").c_str(), resolved));
    // The expected value is made canonical as well, since the tree itself may lie below a symbolic
    // link.
    EXPECT_EQ(resolved, std::filesystem::canonical(tree.path("sub")).string());
    EXPECT_FALSE(platform::real_path(tree.path("none").c_str(), resolved));
    EXPECT_EQ(errno, ENOENT);

    char folder[4096];
    ASSERT_TRUE(platform::current_folder(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), std::filesystem::current_path().string());
    // Two bytes hold one character and the terminator, so any working folder but the root is too
    // long and has to be refused rather than cut off.
    char tiny[2];
    EXPECT_FALSE(platform::current_folder(tiny, sizeof tiny));
}

TEST(write_file_atomically, replaces_the_file_and_leaves_no_temporary)
{
    file_tree tree;
    tree.write("f", "old contents");
    ASSERT_TRUE(platform::write_file_atomically(tree.path("f").c_str(), "new", 3));
    EXPECT_EQ(tree.read("f"), "new");
    EXPECT_FALSE(tree.exists("f.tmp"));
    // The save does not create missing folders; it fails instead.
    EXPECT_FALSE(platform::write_file_atomically(tree.path("none/f").c_str(), "x", 1));
}

TEST(write_file_atomically, writers_of_one_file_each_put_a_whole_file_in_place)
{
    file_tree tree;
    std::string path = tree.path("prefs.cfg");
    // Lengths apart, so that a file made of two shows.
    const std::string contents[] = {std::string(400000, 'a'), std::string(300000, 'b'),
                                    std::string(200000, 'c'), std::string(100000, 'd')};
    // The file has to exist before the threads start: a read that found no file would count as
    // broken.
    ASSERT_TRUE(platform::write_file_atomically(path.c_str(), contents[0].data(), contents[0].size()));
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    auto writer = [&](const std::string* mine) {
        while (!stop.load())
            if (!platform::write_file_atomically(path.c_str(), mine->data(), mine->size()))
                failed++;
    };
    std::vector<std::thread> writers;
    // Each thread gets a pointer into contents, which stays alive until after the joins.
    for (const std::string& c : contents)
        writers.emplace_back(writer, &c);
    int snapshots = 0, broken = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        // The read runs while the writers replace the file. A rename leaves a file that is already
        // open as it was, so one read sees one version from start to end.
        std::string seen = tree.read("prefs.cfg");
        snapshots++;
        if (std::find(std::begin(contents), std::end(contents), seen) == std::end(contents))
            broken++;
    }
    // The flag is set before the joins, as each writer loops until it sees it.
    stop.store(true);
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(broken, 0) << "of " << snapshots << " snapshots";
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(platform::list_folder_files(tree.root.c_str()), std::vector<std::string>{"prefs.cfg"});
}

// A second save of the file while the first is between its temporary and the rename.
TEST(write_file_atomically, a_save_in_the_middle_of_another_leaves_both_whole)
{
    // The lambda given to the hook captures nothing, so it can reach the tree and the path only
    // because they are static.
    static file_tree tree;
    static std::string path = tree.path("f");
    platform::before_replace_hook = [](const char*) {
        // The hook takes itself out first; otherwise the save it makes would call it again without
        // end.
        platform::before_replace_hook = nullptr;
        EXPECT_TRUE(platform::write_file_atomically(path.c_str(), "second", 6));
        EXPECT_EQ(tree.read("f"), "second");
    };
    // The outer save has written its temporary when the hook runs, the inner save completes, and
    // then the outer rename replaces its result. The last rename wins, so the file ends as first.
    EXPECT_TRUE(platform::write_file_atomically(path.c_str(), "first", 5));
    // Clears the hook once more in case the save failed before reaching it, so that later tests do
    // not run it.
    platform::before_replace_hook = nullptr;
    EXPECT_EQ(tree.read("f"), "first");
    EXPECT_EQ(platform::list_folder_files(tree.root.c_str()), std::vector<std::string>{"f"});
}

// The mask can only be read by setting it, so it is changed and put back at once. It belongs to
// the whole process, so no other thread should be creating files meanwhile.
static mode_t current_umask()
{
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

TEST(write_file_atomically, keeps_the_mode_of_the_file_it_replaces)
{
    file_tree tree;
    std::string path = tree.path("f");
    ASSERT_TRUE(platform::write_file_atomically(path.c_str(), "1", 1));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A new file gets 0644 less the mask: still 0644 under 022, but 0600 under 077.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~current_umask());
    // With the usual mask a new file would not get 0600, so finding it after the next save means
    // the mode was carried over from the replaced file.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::write_file_atomically(path.c_str(), "2", 1));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(read_small_file, stops_at_the_limit_and_says_so)
{
    file_tree tree;
    tree.write("f", std::string(10000, 'x'));
    std::string data;
    bool too_long = false;
    // Reaching the limit is no failure: the call succeeds with the first 5000 of 10000 bytes, and
    // too_long alone says that more followed.
    ASSERT_TRUE(platform::read_small_file(tree.path("f").c_str(), data, 5000, too_long));
    EXPECT_EQ(data.size(), 5000u);
    EXPECT_TRUE(too_long);
    // A file exactly as long as the limit is not too long.
    ASSERT_TRUE(platform::read_small_file(tree.path("f").c_str(), data, 10000, too_long));
    EXPECT_FALSE(too_long);
    EXPECT_FALSE(platform::read_small_file(tree.path("none").c_str(), data, 10, too_long));
    // Neither a FIFO with no writer nor a folder is read.
    ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0644), 0);
    // An ordinary open of a FIFO for reading waits for a writer, so a plain open would hang here
    // instead of returning false.
    EXPECT_FALSE(platform::read_small_file(tree.path("fifo").c_str(), data, 10, too_long));
    tree.folder("folder");
    EXPECT_FALSE(platform::read_small_file(tree.path("folder").c_str(), data, 10, too_long));
}

TEST(write_new_file_atomically, puts_a_whole_new_file_in_place_and_never_replaces_one)
{
    file_tree tree;
    ASSERT_TRUE(platform::write_new_file_atomically(tree.path("shot").c_str(), "first", 5));
    // Cleared first, so that EEXIST can only come from the call that follows.
    errno = 0;
    EXPECT_FALSE(platform::write_new_file_atomically(tree.path("shot").c_str(), "second", 6));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(tree.read("shot"), "first");
    EXPECT_FALSE(platform::write_new_file_atomically(tree.path("none/shot").c_str(), "x", 1));
    EXPECT_EQ(platform::list_folder_files(tree.root.c_str()), std::vector<std::string>{"shot"});
}

// A writer killed at random moments of its saves, 50 times: the file is always one whole save,
// and what the killed writers left is gone once a program has started on the folder again.
TEST(write_file_atomically, a_killed_writer_leaves_the_file_whole_and_a_new_start_no_temporary)
{
    file_tree tree;
    std::string path = tree.path("prefs.cfg");
    const std::string contents[] = {std::string(300000, 'a'), std::string(100000, 'b')};
    ASSERT_TRUE(platform::write_file_atomically(path.c_str(), contents[0].data(), contents[0].size()));
    uint32_t seed = 12345;
    for (int kill_number = 0; kill_number < 50; kill_number++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves in turn without end and leaves only by the kill, so it never runs
            // the rest of the test.
            for (int i = 0;; i++)
                platform::write_file_atomically(path.c_str(), contents[i % 2].data(), contents[i % 2].size());
        }
        seed = seed * 1103515245u + 12345u;
        // The pause is 200 to 20199 microseconds, so the kills land at different points of a save;
        // the fixed seed repeats the same pauses in every run.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + (seed >> 8) % 20000));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes its process id vanish. A killed child that nobody waited for
        // would still exist as a process, and its temporaries would not look abandoned.
        waitpid(child, &status, 0);
        std::string seen = tree.read("prefs.cfg");
        EXPECT_TRUE(seen == contents[0] || seen == contents[1]) << "after kill " << kill_number << ": "
                                                                 << seen.size() << " bytes";
    }
    // A temporary of a writer still running (this one) stays.
    std::string own = "prefs.cfg.tmp-" + std::to_string(getpid()) + "-abcdef";
    tree.write(own, "mine");
    platform::remove_abandoned_temporaries(tree.root.c_str());
    std::vector<std::string> left = platform::list_folder_files(tree.root.c_str());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prefs.cfg", own}));
}
