// source/avionics/hud/hudproj.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "library/maths/trig.h"

namespace skarn {

// Turns the point (x, y) about (cx, cy) by the binary angle, anticlockwise with y up: a point's
// bearing (from +y towards +x) drops by the angle. The coordinates come back truncated towards
// zero. Used by the HUD symbols, the radar's scan volume, the warning receiver, the ILS cone,
// the radar pages and the moving map, in whatever units each works.
void calculate_rotation_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, binary_angle angle);

// Where the current target, or a world point, lies on the HUD, in HUD units: in the cockpit view
// through the panorama's projection and the glass's rectangle, in the virtual cockpit through
// the 155-pixel texture.
void get_target_point_on_hud(int32_t* x, int32_t* y);
// The HUD point of an offset from the player's aircraft, taking the glass's reference at row
// reference_row of the 640 x 480 panorama (81 for the symbology and the rounds, 86 for bombs);
// 0 when the HUD viewport is empty (nothing set).
int32_t project_offset_on_hud(const vec3d* offset, int32_t reference_row, int32_t* x, int32_t* y);
void get_vec3d_point_on_hud(int32_t* x, int32_t* y, const vec3d* point);
// The Q31 unit vector along the nose for the attitude.
void get_pitch_line_point_on_hud(binary_angle heading, binary_angle pitch, binary_angle roll, vec3d* out);
// The point pulled back along the line from (0, 0), or from (x0, y0), to the edge of the
// current 2D window: the top or bottom first, then the right or left edge.
void get_clipped_hud_point(int32_t* x, int32_t* y);
void get_clipped_hud_point_from_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* out_x, int32_t* out_y);
// A bomb's fall in vacuum (g = 32 ft/s^2) from the start (world units above the target plane)
// with the velocity (world units a second) to height 0: the fall time in seconds, 0 when it
// never falls, and the point it reaches.
double compute_bomb_trajectory(const vec3d* start, const vec3d* velocity, vec3d* out);
// A direction (azimuth, elevation) off the nose as a HUD point; nothing calls it.
void calculate_screen_position(int32_t* x, int32_t* y, binary_angle azimuth, binary_angle elevation);
// Where a round of weapon type 1 fired along the aircraft's axis is after the time (seconds),
// at the terrain height under the aircraft; nothing calls it.
void get_bullet_impact_point(vec3d* out, double time);

} // namespace skarn
