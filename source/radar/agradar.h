// source/radar/agradar.h
#pragma once
#include <cstdint>

namespace skarn {

// The air-to-ground radar's range steps, from its page and the display magnification keys.
// Stand-ins until the radar is built: each notes its call (source/calllog.h).
void increase_ag_radar_range();
void decrease_ag_radar_range();

} // namespace skarn
