// source/models/terrain_follow.h
#pragma once
#include <cstdint>

namespace skarn {

// The look-ahead of the radar-altitude hold: the terrain at nineteen points straight ahead,
// half a second of flight apart, gives the largest climb angle that passes them at the set
// height (the ride angle) and whether any stands above the height the aircraft will hold.

struct terrain_point {
    int32_t x, y;               // world units, x east, y north
    int32_t elevation;          // world units
    double predicted_height;    // ft
    double time_ahead;          // s
    double avoidance_angle;     // rad
    int32_t warning;
};

constexpr int32_t terrain_follow_points = 20;
// Point 0 is the aircraft itself, 1..19 the points ahead.
extern terrain_point terr_follow_data[terrain_follow_points];

// Fills the points and sets the model's ride angle and terrain warning.
void do_terrain_following();
// Moves a point along the heading by its time ahead at a speed (ft/s), truncating toward zero.
void get_position(terrain_point* point, double cos_heading, double sin_heading, double speed);
void calculate_avoidance_angle(terrain_point* point);
void get_maximum_ride_angle();

// ---- Test hook -------------------------------------------------------------------------------
// The terrain-elevation queries made so far.
extern int64_t terrain_following_queries;

} // namespace skarn
