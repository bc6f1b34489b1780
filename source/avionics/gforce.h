// source/avionics/gforce.h
#pragma once
#include <cstdint>

namespace skarn {

// G-force, oxygen and night vision.
// Stand-ins until they are built: each notes its call (source/calllog.h).
int32_t toggle_night_vision(int32_t key);

} // namespace skarn
