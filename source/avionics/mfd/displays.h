// source/avionics/mfd/displays.h
#pragma once
#include <cstdint>

namespace skarn {

// Settings of the cockpit displays, filled from the preferences at start-up.
extern int32_t gmapping_radar_draw_terrain;     // the ground-mapping radar draws the terrain
extern int32_t moveable_avionics;
extern int32_t flir_resolution, slam_resolution, mav_resolution;
extern int32_t auto_fence_check;
extern int32_t waypoint_hud_data;

} // namespace skarn
