// source/avionics/hud/hudproj.h
#pragma once
#include <cstdint>

#include "library/maths/trig.h"

namespace skarn {

// Turns the point (x, y) about (cx, cy) by the binary angle, anticlockwise with y up: a point's
// bearing (from +y towards +x) drops by the angle. The coordinates come back truncated towards
// zero. Used by the HUD symbols, the radar's scan volume, the warning receiver, the ILS cone,
// the radar pages and the moving map, in whatever units each works.
void calculate_rotation_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, binary_angle angle);

} // namespace skarn
