// source/radar/radar.cpp
#include "source/radar/radar.h"

namespace skarn {

int32_t auto_radar_on;
int32_t auto_nctr_iff_check;
int32_t enemy_only_radar_display;

} // namespace skarn
