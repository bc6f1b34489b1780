// source/weapons/missile.h
#pragma once
#include <cstdint>

#include "source/weapons/rounds.h"

namespace skarn {

// ---- Round movement ------------------------------------------------------------------------------
// Until the missiles fly by their own laws a round keeps its speed and moves straight along its
// forward axis.

// Sets the round's speed for this step.
void set_round_velocity(weapon_round* round);
// This step's move of the round, in world units: the distance it covers in delta_time.
void calculate_round_movement(weapon_round* round, int32_t move[3]);

} // namespace skarn
