// tests/support/device_view.h
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dscene.h"
#include "platform/device3d.h"
#include "platform/png.h"
#include "tests/support/display_setup.h"

namespace test_support {

// The display set up as the game has it, the 3D viewport at the top left of the back buffer,
// and the render-state cache and the stage texture forgotten, so that every state a draw sets
// reaches the device.
inline void set_up_3d_view(int32_t width, int32_t height)
{
    set_up_display();
    skarn::set_3d_viewport(0, 0, width, height);
    for (uint32_t& s : skarn::current_state)
        s = skarn::render_state_unknown;
    skarn::lasttexture = 0;
}

// An 8 x 8 texture of one 5-6-5 texel; false when the device refuses it.
inline bool create_solid_texture(uint16_t texel, platform::texture_id* texture)
{
    if (platform::create_texture(8, 8, platform::texture_pixel_format(platform::texture_format::r5g6b5), texture) !=
        platform::device_ok)
        return false;
    platform::texture_lock lock{};
    if (platform::lock_texture(*texture, &lock) != platform::device_ok)
        return false;
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] = texel;
    platform::unlock_texture(*texture);
    return true;
}

// The current target's pixels, row by row, saved as a PNG under the test output folder for a
// person to look at; false in *saved when the file could not be written.
inline std::vector<uint16_t> read_and_save_target(int32_t width, int32_t height, const std::string& name, bool* saved)
{
    std::vector<uint16_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            frame[static_cast<size_t>(y) * width + x] = platform::read_target_pixel(x, y);
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name;
    *saved = platform::write_png_565(path.c_str(), frame.data(), width * 2, width, height);
    return frame;
}

} // namespace test_support
