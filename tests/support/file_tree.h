// tests/support/file_tree.h
// A small folder tree made for one test and removed after it.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Names are joined to root by plain concatenation, so they are relative and need no leading slash.
struct file_tree {
    std::string root;   // with a trailing slash

    file_tree()
    {
        // mkdtemp rewrites the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/skarn-files-XXXXXX";
        char* made = mkdtemp(pattern);
        root = std::string(made ? made : "/tmp") + "/";
    }
    ~file_tree() { std::filesystem::remove_all(root); }
    // A copy would share root, and whichever was destroyed first would delete the other's files.
    file_tree(const file_tree&) = delete;
    file_tree& operator=(const file_tree&) = delete;

    std::string path(const std::string& name) const { return root + name; }

    void write(const std::string& name, const std::string& contents) const
    {
        std::filesystem::path p = root + name;
        // An ofstream creates no folders, so "a/b.txt" needs "a" made first.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << contents;
    }

    void folder(const std::string& name) const { std::filesystem::create_directories(root + name); }

    std::string read(const std::string& name) const
    {
        // A missing file reads as an empty string, just like an empty one; exists tells them
        // apart.
        std::ifstream in(root + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(root + name); }
};
