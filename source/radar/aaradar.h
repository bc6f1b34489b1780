// source/radar/aaradar.h
#pragma once
#include <cstdint>

namespace skarn {

// The air-to-air radar's range steps, from its page and the display magnification keys.
// Stand-ins until the radar is built: each notes its call (source/calllog.h).
void increase_aa_radar_range();
void decrease_aa_radar_range();

} // namespace skarn
