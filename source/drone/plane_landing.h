// source/drone/plane_landing.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Take-off, landing, taxi and ground avoidance ---------------------------------------------
// The flight models that take a computer-flown aircraft off the ground, bring it down onto a
// runway or a carrier and roll it along the ground, and the terrain look-ahead that gives every
// aircraft in normal or combat flight a minimum pitch.

constexpr uint32_t no_pitch_floor = 0xC38E38CBu;    // -85 degrees

// Refreshes the pitch floor: the lowest pitch whose look-ahead clears the terrain, plus 15
// degrees, every 4 seconds (sooner while turning).
void air_drone_ground_avoidance(drone_record* drone);

// 1 when the model flew the aircraft this sub-step, else 0.
int32_t air_drone_taxiing_model(drone_record* drone);
int32_t air_drone_takeoff_model(drone_record* drone);
int32_t air_drone_landing_model(drone_record* drone);

// 1 when the aircraft may go on with its approach: near or far from the threshold, or lined up
// within 10 degrees of the runway.
int32_t on_course_for_landing(const drone_record* drone);

// The approach speed by exact 2D distance to the threshold: 361.5 kt from 3 statute miles out,
// falling linearly to 71.1 kt at the threshold (1/256 ft/s).
int32_t get_approach_speed(int64_t distance);

// An aircraft holding at a carrier's pre-approach waypoint with landing permission leaves it
// once its landing would end before the carrier turns: 1 when it left.
int32_t carrier_pre_approach_hold(drone_record* drone);
// The leave condition alone, for the aircraft's distance to the approach waypoint, its speed and
// the carrier's speed and distance to the carrier's own next waypoint (world units and 1/256 ft/s).
int32_t may_leave_carrier_hold(int64_t aircraft_distance, int32_t aircraft_speed, int64_t carrier_distance,
                               int32_t carrier_speed);

} // namespace skarn
