// source/drone/waypoint.h
#pragma once
#include <cstdint>

namespace skarn {

// One point of a drone's route, linked to its neighbours.
struct waypoint_record {
    waypoint_record* previous;
    waypoint_record* next;
    int32_t x, y, z;        // world position
    int32_t type;           // 4 Target, 18 Carrier Takeoff, ...
};
constexpr int32_t waypoint_target = 4;
constexpr int32_t waypoint_carrier_takeoff = 18;

// The planner's current waypoint.
void set_current_waypoint(waypoint_record* waypoint);
waypoint_record* get_current_waypoint();
void set_drone_dependent_waypoints();
void update_drone_dependent_waypoints();

} // namespace skarn
