// tests/support/engine_frame.h
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/3dvisual/3dmain.h"
#include "platform/device3d.h"
#include "platform/png.h"

namespace test_support {

// Two frames of the engine over a target cleared to the colour, so that the second's light
// level follows the configuration's light; the device log holds the second frame's calls alone.
// Then the target's pixels, row by row. before_each runs before each frame: what lives one frame
// only, such as a flame, is made there.
inline std::vector<uint16_t> draw_engine_frame(const skarn::viewpoint* eye, uint32_t clear_colour, int32_t width,
                                               int32_t height, const std::function<void()>& before_each = {})
{
    for (int i = 0; i < 2; i++) {
        if (before_each)
            before_each();
        EXPECT_EQ(platform::begin_scene(), platform::device_ok);
        platform::clear(0, nullptr, platform::clear_target, clear_colour, 0.0f);
        platform::end_scene();
        platform::clear_device_log();
        skarn::draw_3d_visual(eye);
    }
    std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            frame[static_cast<size_t>(y) * width + x] = platform::read_target_pixel(x, y);
    return frame;
}

// A frame of 5-6-5 pixels as a PNG under the test output folder, for a person to look at.
inline void save_frame_png(const std::vector<uint16_t>& frame, int32_t width, int32_t height, const std::string& name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
    EXPECT_TRUE(platform::write_png_565(path.c_str(), frame.data(), width * 2, width, height));
}

// Screen place of a world direction seen by an eye matrix (Q31 rows: right, forward, up) through
// the view's field-of-view scales, in doubles; false behind the eye.
inline bool project_direction(const int32_t matrix[9], const double w[3], double fov_scaler, int32_t width,
                              int32_t height, double* sx, double* sy)
{
    double e[3];
    for (int i = 0; i < 3; i++)
        e[i] = (matrix[3 * i] * w[0] + matrix[3 * i + 1] * w[1] + matrix[3 * i + 2] * w[2]) / 2147483648.0;
    if (e[1] <= 0)
        return false;
    *sx = width / 2.0 + e[0] * fov_scaler / e[1] * (width / 2.0);
    *sy = height / 2.0 - e[2] * fov_scaler * (double(width) / height) / e[1] * (height / 2.0);
    return true;
}

} // namespace test_support
