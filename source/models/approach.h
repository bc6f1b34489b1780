// source/models/approach.h
#pragma once
#include <cstdint>

namespace skarn {

struct waypoint_record;

// Approach guidance and the carrier's marshal stack: whether the aircraft is established on an
// approach, the ILS steering laws, the final-approach attitude hold, the racetrack flown while
// waiting for the carrier's clearance and the wave-off monitor.

// The player drone's current waypoint; null without one.
waypoint_record* player_current_waypoint();
// The player's route from its first waypoint; null without one.
waypoint_record* player_first_waypoint();
// Predicates on the type of the player drone's current waypoint; false without one.
int32_t landing_wp_check();
int32_t approach_wp_check();
int32_t preapproach_wp_check();
int32_t carrier_preapproach_check();
int32_t carrier_approach_check();
int32_t carrier_landing_check();
int32_t field_approach_check();
int32_t field_landing_check();

// Flight start: the steering laws' memories, the stack's lap counter, the overshoot timer and
// the wave-off monitor's edges start afresh.
void initialise_approach_guidance();

// 1 within 1,000 ft of the approach line, 12 nm of the landing point and 15 degrees of the
// course or its reciprocal. Never in quick start or deathmatch, nor on a route with both a field
// and a carrier approach.
int32_t determine_approach_status();
// An empty routine, called once per status update.
void determine_waypoint_range();

// Steering towards the runway or deck: a commanded heading or pitch, rad.
double calculate_ils_heading_steering_command();
double calculate_ils_pitch_steering_command();
double calculate_ils_vdist_steering_command(const waypoint_record* waypoint);

// The marshal stack's seven points: world units and knots, always 1,500 ft and 250 kt.
struct carrier_stack_waypoint {
    int32_t x, y, z, speed;
};
constexpr int32_t carrier_stack_points = 7;
extern carrier_stack_waypoint carrier_stack_waypoints[carrier_stack_points];
// The route's pre-approach waypoint kept in the autoflight block (its pool index plus one).
waypoint_record* stack_preapproach_waypoint();
void initialise_carrier_stack_waypoints();
void generate_carrier_stack_waypoints();
void update_carrier_stack_waypoints();
void test_range_stack_waypoint();

// 1 when the aircraft flies away from the deck past its landing point.
int32_t detect_landing_overshoot();
// While a carrier approach or landing waypoint is flown with clearance: aborts the landing when
// a limit is broken, with "ABORT LANDING - " and the reasons, and cancels the clearance.
void monitor_aborted_landing();

} // namespace skarn
