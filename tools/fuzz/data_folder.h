// tools/fuzz/data_folder.h
// A data folder of the fuzzer's own, registered as the read-only path, with fatal reports
// turned into returns so that a refused file is an ordinary outcome, and saves that do not
// wait for the disk.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <atomic>

#include "library/debug/debug.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "platform/files.h"

inline const std::string& fuzz_data_folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/skarn-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            std::abort();
        // Once exiting, fatal reports return to their callers.
        skarn::do_registered_exits();
        std::string root = std::string(made) + "/";
        skarn::register_read_only_path(root.c_str());
        std::filesystem::create_directory(root + "user");
        platform::set_user_folder((root + "user").c_str());
        // Thousands of saves a second need not each wait for the disk.
        platform::durable_writes = false;
        return root;
    }();
    static bool removed_at_exit = [] {
        std::atexit([] { std::filesystem::remove_all(fuzz_data_folder()); });
        return true;
    }();
    (void)removed_at_exit;
    return folder;
}

// The display as the game sets it up, 640 x 480 x 16, for the loaders that convert pixels or
// share textures.
inline void fuzz_set_up_display()
{
    std::atomic_ref<int32_t>(skarn::app_active).store(1);
    skarn::EnumDirectDrawObjects();
    skarn::DDSelectUserDevice();
}

inline void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}
