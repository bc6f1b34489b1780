// source/weapons/impact.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

struct weapon_round;

// ---- Weapon impact prediction ------------------------------------------------------------------
// How long a round in flight still needs to reach a target, and where a rocket or a round will
// meet it. Times are whole seconds: a range in world units divided by the weapon's speed with
// integer division (a weapon speed of 0 or less gives 0). The target position of a ground
// object or a fixed point is the handle's own; of anything else its object's.

// out = start + offset, per component; returns 0.
double compute_rocket_trajectory(const vec3d* offset, const vec3d* start, vec3d* out);

// The player's last fired round against the current target; 0 without a round or current
// target.
int32_t current_weapon_time_till_impact();
int32_t time_till_impact();
// The given round against the current target: 0 without a round, -1 without a current target.
int32_t get_time_till_weapon_impacts(weapon_round* round);
// The exact range from the round to the current target: fallback without a round, -1 without
// a current target.
int32_t get_range_till_weapon_impacts(weapon_round* round, int32_t fallback);
// The round against its own target: 0 without a round or own target, -1 when the own target's
// handle is empty.
int32_t get_time_till_weapon_impacts_its_target(weapon_round* round);
int32_t get_range_till_weapon_impacts_its_target(weapon_round* round);
// Where the last fired round should meet the current target: (0, 0, 0) without a target, the
// fixed position of a ground object or point and of a mobile target that is not in the air, and
// for an air target its present position led along its nose by its speed over the time left.
void get_calculated_weapon_intercept_point(vec3d* out);

} // namespace skarn
