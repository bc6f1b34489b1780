// source/drone/morv.h
#pragma once
#include <cstdint>

namespace skarn {

// The player's aircraft as a drone: at flight start it gets its viewpoint and its 3D object
// (shape 1318, its variable slots from vek_pod_object_numbers), which model_vp and model_3d
// then name.
void setup_morv_drone();
void update_afterburners();
void update_left_engine_fire(int32_t burning);
void update_right_engine_fire(int32_t burning);

struct drone_record;
// Stand-in until the subsystem is built: notes its call (source/calllog.h).
void construct_skarn_drone(drone_record* drone);   // rebuilds its 3D object and viewpoint

// The world x and y of the player drone's current waypoint; 0 when it has none.
int32_t get_player_waypoint_position(int32_t* x, int32_t* y);
// ---- Test hook -------------------------------------------------------------------------------
// Without a player drone on a route, the waypoint the answer comes from.
void set_player_waypoint_position(int32_t x, int32_t y);

} // namespace skarn
