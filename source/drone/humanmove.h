// source/drone/humanmove.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// A human drone's step and the set-up of a team deployed at its first waypoint; each notes its
// call until the humans move.
void update_human(drone_record* drone);
void set_human_deploy(drone_record* drone);

} // namespace skarn
