// tests/support/png_writer.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

namespace test_support {

// Writes 16-bit pixels (5-6-5, or 5-5-5 when is_565 is false) as an 8-bit RGB PNG.
bool write_png(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height,
               bool is_565 = true);

// Saves a colour surface, or the newest kept frame, under the test output folder; returns the
// path written or an empty string.
std::string save_surface_png(platform::surface_id surface, const std::string& name);
std::string save_kept_frame_png(int32_t age, const std::string& name);

} // namespace test_support
