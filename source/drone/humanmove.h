// source/drone/humanmove.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// A human drone's step and the set-up of a team deployed at its first waypoint; each notes its
// call until the humans move.
void update_human(drone_record* drone);
void set_human_deploy(drone_record* drone);

// A listed human boards its carrier or leaves it at once; notes its call until the humans move.
void human_board_or_disembark_now(drone_record* human, drone_record* carrier);
// The next human of the human's team; none until the teams exist.
drone_record* get_next_human_in_team(drone_record* human);

// Stops a walking human where it stands: move state 0, speed 0.
void make_him_stop(drone_record* human);

} // namespace skarn
