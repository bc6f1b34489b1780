// tests/platform/files_test.cpp
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "tests/support/file_tree.h"

TEST(resolve_path, matches_every_component_without_regard_to_case)
{
    file_tree tree;
    tree.write("3ddata/smoke.raw", "s");
    tree.write("india.wz/Menuscrn/Payload.BMP", "p");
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
            EXPECT_EQ(path, tree.root + c.path) << c.name;
        }
    }
}

TEST(resolve_path, prefers_the_exact_spelling_then_the_lowest_name)
{
    file_tree tree;
    tree.write("data.BIN", "1");
    tree.write("DATA.bin", "2");
    tree.write("Data.bin", "3");
    std::string path;
    ASSERT_TRUE(platform::resolve_path(tree.root.c_str(), "Data.bin", false, path));
    EXPECT_EQ(path, tree.root + "Data.bin");
    ASSERT_TRUE(platform::resolve_path(tree.root.c_str(), "data.bin", false, path));
    EXPECT_EQ(path, tree.root + "DATA.bin");
}

TEST(wildcard_match, follows_the_directory_search_rules)
{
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
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt"}));
    EXPECT_TRUE(platform::list_folder_files(tree.path("none").c_str()).empty());
}

TEST(create_folder, makes_and_removes_folders_and_says_why_not)
{
    file_tree tree;
    ASSERT_TRUE(platform::create_parent_folders(tree.path("a/b/")));
    EXPECT_TRUE(platform::is_folder(tree.path("a/b").c_str()));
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
    EXPECT_EQ(platform::file_size(tree.path("none").c_str()), -1);

    std::string resolved;
    ASSERT_TRUE(platform::real_path(tree.path("link/../link/.").c_str(), resolved));
    EXPECT_EQ(resolved, std::filesystem::canonical(tree.path("sub")).string());
    EXPECT_FALSE(platform::real_path(tree.path("none").c_str(), resolved));
    EXPECT_EQ(errno, ENOENT);

    char folder[4096];
    ASSERT_TRUE(platform::current_folder(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), std::filesystem::current_path().string());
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
    EXPECT_FALSE(platform::write_file_atomically(tree.path("none/f").c_str(), "x", 1));
}

TEST(read_small_file, stops_at_the_limit_and_says_so)
{
    file_tree tree;
    tree.write("f", std::string(10000, 'x'));
    std::string data;
    bool too_long = false;
    ASSERT_TRUE(platform::read_small_file(tree.path("f").c_str(), data, 5000, too_long));
    EXPECT_EQ(data.size(), 5000u);
    EXPECT_TRUE(too_long);
    ASSERT_TRUE(platform::read_small_file(tree.path("f").c_str(), data, 10000, too_long));
    EXPECT_FALSE(too_long);
    EXPECT_FALSE(platform::read_small_file(tree.path("none").c_str(), data, 10, too_long));
}
