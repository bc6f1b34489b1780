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
// A formation-keeping wingman's station on the task's first drone: its slot of the current
// formation, taken along the leader's axes, or while it breaks the break point along its own.
// The station kind; none (the point untouched) without the flag or a leader.
enum : int32_t {
    wingman_station_none = 0,
    wingman_station_slot = 1,
    wingman_station_break = 2,
};
int32_t get_wingman_station(const drone_record* drone, int32_t out_point[3]);
// The leader's true speed (1/256 ft/s) and the heading of its nose; the drone's own without
// a leader.
void get_formation_leader_motion(const drone_record* drone, int32_t* speed, uint32_t* heading);
// Where a wingman flying its slot steers: four seconds of the leader's travel ahead of it, so
// that it comes alongside on the leader's heading instead of diving at the slot. Any other
// point (a break, a target, a waypoint) is steered at as it is (0).
int32_t get_wingman_steering_point(const drone_record* drone, const int32_t station[3], int32_t out_point[3]);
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
