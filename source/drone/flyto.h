// source/drone/flyto.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The ships' steering limits by ship type (6 = not a ship): turn-rate limit (angle per
// second), bank limit, pitch-rate limit, acceleration (speed units per second), maximum speed,
// minimum speed, then three words ships do not use.
extern const int32_t water_drone_characteristics[7][9];

// Moves the drone one sub-step towards the point; 1 when it has arrived within the radius.
// Callers pass the columns 2, 0, 1, 3, 5, 4 of their table row in that order. This form
// steers a drone on the surface: it turns within the rate, keeps the current waypoint's speed
// within the acceleration and runs level.
int32_t drone_fly_to(drone_record* drone, const int32_t point[3], int32_t pitch_rate, int32_t turn_rate,
                     int32_t bank, int32_t acceleration, int32_t minimum_speed, int32_t maximum_speed,
                     int32_t radius);

} // namespace skarn
