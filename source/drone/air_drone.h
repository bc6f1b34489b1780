// source/drone/air_drone.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Air drone update, aim points and routes -------------------------------------------------
// The sub-step of every computer-driven helicopter and fixed-wing aircraft. Fixed-wing
// aircraft are offered to the aircraft flight models first (source/drone/plane_flight.h);
// helicopters, and aircraft none of the models takes, fly the general fly-to law.

void update_air_drone(drone_record* drone);

// The point the drone flies at: its target (led for an unguided attack), its station on the
// leader, its carrier slot, or its current waypoint. A point off the map kills the drone.
void get_drone_fly_to_point(drone_record* drone, int32_t out_point[3]);
// The current waypoint's position when at_waypoint is set and there is one, else the point
// above (the drone may then be dead).
void get_aim_point(drone_record* drone, int32_t at_waypoint, int32_t out_point[3]);
// A retreating drone's aim point mirrored to its far side with a random spread.
void do_wary_drifter_impressions(drone_record* drone, int32_t point[3]);

// Route handling: an airborne route starts again at its first "Cap Start" (else its first
// waypoint); a drone at the end of a ground route stops.
void loop_air_drone_waypoints(drone_record* drone);
void stop_air_drone(drone_record* drone);
void inc_planes_waypoint(drone_record* drone);
// The shuttle between a "Cap Start" waypoint and the one after it until the CAP end time: 1
// when it took the waypoint change.
int32_t do_cap_handling(drone_record* drone);

// Carrier landings. The touchdown point lies 267 ft astern of the carrier on the bearing of its
// heading + 4 degrees; an aircraft badly lined up goes back to the route's first "Carrier
// Pre-Approach" waypoint (fatal when the route has none).
void get_carrier_touchdown_point(const drone_record* carrier, int32_t out_point[3]);
void return_to_carrier_pre_approach(drone_record* drone);

} // namespace skarn
