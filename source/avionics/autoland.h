// source/avionics/autoland.h
#pragma once
#include <cstdint>

namespace skarn {

// Autoland and the landing-weight monitors.

// Flight start: the autopilot released and the autoland idle.
void initialise_auto_land();
// Flight start: both monitors' flags 0.
void initialise_landing_weight_monitor();
// 1 while the current waypoint is a carrier approach or landing waypoint and the aircraft weighs
// more than 40,900 lb; also kept in carrier_landing_weight_check.
int32_t monitor_carrier_landing_weight();
// The same for an airfield approach or landing waypoint over 44,500 lb, kept in
// field_landing_weight_check.
int32_t monitor_field_landing_weight();
// The bounding box of the player's route in world units, set at flight start; nothing reads it.
extern int32_t flight_plan_min_x, flight_plan_max_x, flight_plan_min_y, flight_plan_max_y;
void initialise_flight_plan_extents();

constexpr double carrier_landing_weight_limit = 40900.0;
constexpr double field_landing_weight_limit = 44500.0;

} // namespace skarn
