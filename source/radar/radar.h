// source/radar/radar.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t auto_radar_on;
extern int32_t auto_nctr_iff_check;
extern int32_t enemy_only_radar_display;

} // namespace skarn
