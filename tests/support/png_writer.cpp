// tests/support/png_writer.cpp
#include "tests/support/png_writer.h"

#include <filesystem>
#include <vector>

#include "platform/png.h"

namespace test_support {

// Puts display pictures on disk as PNGs: each public function copies pixels and size out of the
// platform, then hands them to one shared writer. A failed copy and a failed write both come back
// as an empty string.
static std::string save(bool found, const std::vector<uint16_t>& pixels, int32_t w, int32_t h, const std::string& name)
{
    if (!found)
        return {};
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    // The row stride is in bytes, two per 16-bit pixel: a width of 640 gives 1280.
    return platform::write_png_565(path.c_str(), pixels.data(), w * 2, w, h) ? path : std::string();
}

std::string save_surface_png(platform::surface_id surface, const std::string& name)
{
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    bool found = platform::copy_surface(surface, pixels, w, h);
    return save(found, pixels, w, h, name);
}

std::string save_kept_frame_png(int32_t age, const std::string& name)
{
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    bool found = platform::kept_frame(age, pixels, w, h);
    return save(found, pixels, w, h, name);
}

} // namespace test_support
