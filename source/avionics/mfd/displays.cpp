// source/avionics/mfd/displays.cpp
#include "source/avionics/mfd/displays.h"

namespace skarn {

// Gives the shared display settings their storage; until assigned, terrain drawing is 1 and the
// others zero.
int32_t gmapping_radar_draw_terrain = 1;
int32_t moveable_avionics;
int32_t flir_resolution, slam_resolution, mav_resolution;
int32_t auto_fence_check;
int32_t waypoint_hud_data;

} // namespace skarn
