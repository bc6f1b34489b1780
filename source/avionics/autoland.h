// source/avionics/autoland.h
#pragma once
#include <cstdint>

namespace skarn {

// Autoland and the landing-weight monitors.

// Flight start: the autopilot released and the autoland idle.
void initialise_auto_land();

// Autoland flies the player's aircraft down the ILS as a drone on a chain of six waypoints of
// its own while a camera sequence plays. Nothing in the game starts it: update_auto_landing is
// offered for a caller to come, and autoland_on stays 0 in play.
struct waypoint_record;
extern waypoint_record auto_land_dummy_waypoint, auto_land_approach_waypoint, auto_land_approach_waypoint_2,
    auto_land_approach_waypoint_3, auto_land_landing_waypoint, auto_land_taxi_waypoint;
// The player drone's route while autoland flies: its first, current and last-known waypoints.
extern waypoint_record *old_waypoints, *old_current_waypoint, *old_last_known_waypoint;
extern int32_t auto_land_stage_timer;   // game tick of the sequence's last event
// cool_movie_sequence_stage (source/avionics/cockpit.h): 0 the approach, 1 gear down, 2..4 the
// optics closing in, 5 touch-down (the drone movement sets it), 6 the roll-out.

// 0 without the autopilot, or with the localiser and glideslope both out of range and the ILS
// stage 0; else 1.
int32_t inside_auto_land_param();
// Engages autoland unless the gear or autopilot is failed, there is no beacon, the aircraft is
// outside the cone, closer than 16,040 ft, heads 90 degrees or more off the bearing to the
// beacon, or pitches or rolls 20 degrees or more (the reason on the comms panel); with autoland
// on, hands the aircraft back to the flight model as the drone flies it.
void toggle_auto_land();
// The route to the selected beacon's runway, saving the player's; without a beacon autoland goes
// off again.
void initialise_auto_land_waypoints();
void restore_old_waypoints();
// Each step while autoland flies: the speed and gear, the camera's stages by the distance to
// the beacon, and after touch-down the roll-out handed back to the flight model.
void update_auto_landing();

constexpr int32_t auto_land_too_close = 4106240;        // 16,040 ft
constexpr int32_t auto_land_gear_range = 1407999;       // 5,500 ft
constexpr int32_t auto_land_optics_range = 716800;      // 2,800 ft
constexpr int32_t auto_land_closer_range = 384000;      // 1,500 ft
constexpr int32_t auto_land_final_range = 102400;       // 400 ft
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
