// tests/support/png_writer.h
#pragma once
#include <cstdint>
#include <string>

#include "platform/display.h"

namespace test_support {

// Saves a colour surface, or a kept frame (age 0 the newest), as a PNG under the test output
// folder for a person to look at; returns the path written or an empty string.
std::string save_surface_png(platform::surface_id surface, const std::string& name);
std::string save_kept_frame_png(int32_t age, const std::string& name);

} // namespace test_support
