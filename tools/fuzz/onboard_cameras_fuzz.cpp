// tools/fuzz/onboard_cameras_fuzz.cpp
// A 3ddata\cam.dta of any content: the reading never runs past the text, and whatever the exit
// write puts in the user folder reads back to the same records.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/debug/debug.h"
#include "source/avionics/cameras.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = fuzz_data_folder();
    std::filesystem::create_directories(root + "3ddata");
    fuzz_write_file(root + "3ddata/cam.dta", data, size);
    std::filesystem::remove(root + "user/3ddata/cam.dta");
    initialise_onboard_camera_views();
    unregister_exit(save_onboard_camera_positions_at_exit);
    int32_t loaded[onboard_cameras][6];
    std::memcpy(loaded, onboard_camera_positions, sizeof loaded);
    if (save_onboard_camera_positions()) {
        std::memset(onboard_camera_positions, 0x5A, sizeof onboard_camera_positions);
        initialise_onboard_camera_views();
        unregister_exit(save_onboard_camera_positions_at_exit);
        if (std::memcmp(loaded, onboard_camera_positions, sizeof loaded) != 0)
            std::abort();
    }
    // The text alone, without a file around it.
    parse_onboard_camera_positions(reinterpret_cast<const char*>(data), size);
    return 0;
}
