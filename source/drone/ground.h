// source/drone/ground.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Limits of ships by the header's ship type (6 not a ship), in the fly-to law's columns.
constexpr int32_t water_drone_types = 7;
extern const int32_t water_drone_characteristics[water_drone_types][9];

// The surface laws. Vehicles outside battle cells: in column mode every drone follows its own
// waypoints at the leader's speed; in formation mode the leader drives and the members ride
// along. Trains: the engine, then the wagons from the last towards the first, up to the first
// dying one. Ships steer by the fly-to law with their type's row, circling their route unless its
// first waypoint has speed 0.
void update_ground_drone(drone_record* drone);
void update_water_drone(drone_record* drone);
void update_train(drone_record* drone);

// One vehicle's steering, corner slow-down and move at the leader's speed; with members set
// the formation members ride along.
void update_ground_drone_movement(drone_record* drone, drone_record* leader, int32_t members);
void move_ground_drone(drone_record* drone);
void move_ground_simple_drones(drone_record* leader);
void move_ground_drone_past_waypoint(drone_record* drone, int32_t step, int32_t distance);
void move_simple_drones_past_waypoint(drone_record* leader, int32_t step, int32_t distance);

// Sets a member at its entry's offset from the leader, heading for its slot around the leader's
// next waypoint at the speed that brings it there with the leader; with a step it then moves
// on by the share (step - distance) / step of a sub-step. The aim point goes to point.
void set_member_into_slot(drone_record* leader, drone_record* member, int32_t entry, int32_t step, int32_t distance,
                          int32_t point[3]);

// The point a formation slot aims at: formation 0 the current waypoint (the drone's own
// position without one); otherwise that point plus the entry's offset turned into the drone's
// heading, z = the waypoint's z + dz.
void get_drone_drive_to_point(const drone_record* drone, int32_t formation, int32_t entry, int32_t point[3]);

// An offset (dx to the right, dy ahead) turned into a heading with the table sines.
void rotate_formation_offset(uint32_t heading, int32_t dx, int32_t dy, int32_t* x, int32_t* y);

} // namespace skarn
