// source/warmodel/battle_move.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Battle-cell drone movement -----------------------------------------------------------------
// The tanks of a battle cell stand while the battle lasts. Once the war model has declared the
// outcome the winners advance to their next waypoint and the losers fall back to the previous
// one, leg by leg. A side moves as a body: at the start of each leg every tank turns on the spot
// toward its goal, and only when all of them are aligned does the side set off; the formation
// members drive to their own slots around the leader's waypoint.

// Per step, for ground drones of a battle-cell task: moves the drone only while it is under way
// or retreating.
void update_battle_cell_drone(drone_record* drone);
// The drone moves by the step of the speed drone; with members set its formation comes along.
void update_battle_cell_drone_movement(drone_record* drone, drone_record* speed_drone, int32_t with_members);

// Exactly on the current waypoint (the leader) or on the slot around the leader (a member),
// speed and remaining distance 0. Slots are numbered from the formation's count - 1 down, in
// member list order.
void move_battle_cell_drone_to_waypoint(drone_record* drone);
void move_simple_battle_cell_drone_to_waypoint(drone_record* leader, drone_record* member, int32_t slot,
                                               int32_t formation);

// Steering toward the goal at 30 degrees a second; within 1 degree nothing changes. While the
// side turns onto a new leg a turning drone clears its side's aligned marker; under way the
// velocity follows the new heading.
void update_battle_cell_drone_attitude(drone_record* drone);
void update_battle_cell_simple_drone_attitude(drone_record* member, int32_t formation, int32_t slot,
                                              drone_record* leader);
// The exact horizontal distance from the member to its slot at the leader's current waypoint,
// the slot turned by the leg's bearing.
int32_t get_simple_drone_distance_to_wp(drone_record* leader, drone_record* member, int32_t formation,
                                        int32_t slot);

} // namespace skarn
