// source/drone/user_drone.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"

namespace skarn {

struct drone_record;
struct object_3d_instance;

// The player's aircraft as a drone: a drone record like every other, whose 3D object (shape
// 1318) is rebuilt every drawn frame from a variable list that follows the gear, the view, the
// squadron and the stores, and whose moving parts are then articulated from the flight model
// and the secondary controls.

constexpr int32_t user_aircraft_shape = 1318;

// Flight start: the player's drone is chosen and built.
void setup_morv_drone();
// Every drawn frame: the drone's object is destroyed and rebuilt, then articulated.
void construct_skarn_drone(drone_record* drone);

// The variable list of shape 1318, filled in its fixed order; the entries it takes.
int32_t update_vek_object();
// Append to the list at the position given; the position advances past what they write.
void place_weapon_on_vek(int32_t hardpoint, int32_t* position);
void place_sensor_on_vek(int32_t station, int32_t* position);

// Stores on multiple racks moved by the weapon's offsets.
void reposition_weapons_by_offsets();
void get_weapon_offset(viewpoint* relative, int32_t weapon_code, int32_t quantity);

// The articulation sequence and its steps.
void articulate_skarn_sub_objects();
void set_rudder_angle();
void set_taileron_angles();
void set_aileron_angles();
void set_leading_flap_angles();
void set_trailing_flap_angles();
void update_aoa_stabiliser();
void update_jbd();

// The surfaces' angles kept between frames (binary angles) and the derived deflections.
extern int32_t rudder_angle, taileron_angle, left_taileron_angle, right_taileron_angle, aileron_angle;
extern int32_t leading_flap_angle, trailing_flap_angle, nosewheel_angle, spoiler_angle;
extern double uc_lower_angle, nose_gear_angle, jbd_angle, taileron_diff_roll_angle;
extern double rudder_spdbrk, aileron_spdbrk, taileron_spdbrk;
extern double rudder_takeoff_angle, aileron_takeoff_angle, taileron_takeoff_angle;
extern int32_t jbd_state;   // deflector timer: 0 down, 1 raising, 2 up, 3 lowering

// The engine effects, each flight-model step.
void update_afterburners();
void update_left_afterburner_nozzle(double f);
void update_right_afterburner_nozzle(double f);
void update_wingtip_vapour_trails();
void update_fuel_vapour_trails();
void update_left_engine_fire(int32_t burning);
void update_right_engine_fire(int32_t burning);

// A sub-object of an instance by its path of child indices; none where the shape has no such
// part.
object_3d_instance* get_sub_object(object_3d_instance* root, const int32_t* path, int32_t depth);

// The world x and y of the player drone's current waypoint; 0 when it has none.
int32_t get_player_waypoint_position(int32_t* x, int32_t* y);
// ---- Test hook -------------------------------------------------------------------------------
// Without a player drone on a route, the waypoint the answer comes from.
void set_player_waypoint_position(int32_t x, int32_t y);

} // namespace skarn
