// source/models/approach.h
#pragma once
#include <cstdint>

namespace skarn {

struct waypoint_record;

// Approach guidance and the carrier's marshal stack.
// The player drone's current waypoint; null without one.
waypoint_record* player_current_waypoint();
// Predicates on the type of the player drone's current waypoint; false without one.
int32_t landing_wp_check();
int32_t approach_wp_check();
int32_t preapproach_wp_check();
int32_t carrier_preapproach_check();
int32_t carrier_approach_check();
int32_t carrier_landing_check();
int32_t field_approach_check();
int32_t field_landing_check();
void monitor_aborted_landing();
// 1 once the approach is established.
int32_t determine_approach_status();

// Steering towards the runway or deck: a commanded heading or pitch, rad. Until the ILS laws
// are built they answer the present heading and pitch.
double calculate_ils_heading_steering_command();
double calculate_ils_pitch_steering_command();
double calculate_ils_vdist_steering_command(const waypoint_record* waypoint);

// The marshal stack's seven points: world units and knots. Until the stack is built it never
// becomes active.
struct carrier_stack_waypoint {
    int32_t x, y, z, speed;
};
constexpr int32_t carrier_stack_points = 7;
extern carrier_stack_waypoint carrier_stack_waypoints[carrier_stack_points];
void initialise_carrier_stack_waypoints();
void update_carrier_stack_waypoints();

} // namespace skarn
