// source/weapons/release.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

// ---- Continuously computed release -------------------------------------------------------------
// Where the selected store would hit the ground if released now, how long until the release
// point of a level, dive or loft delivery, and whether the gun's stream passes an air target.
// The store leaves at 0.9 of the aircraft's velocity (0.6 for retarded stores, round class 6)
// and falls without drag at 32 ft/s2. Fall heights are taken above the terrain under the
// aircraft. Ticks are 1/200 s; every ticks pointer may be none.

// 1 when the computed bomb release may happen; 0 at program start. Set by the times to
// release, cleared by the loft pull-up time.
extern int32_t bomb_release_allow;

// The impact points; each writes (x, y, z) and returns z (the terrain under the point in the
// air, the aircraft's height on the ground).
int32_t compute_bomb_trajectory_data(vec3d* out);       // free fall, all types but the two below
int32_t compute_cbu_trajectory_data(vec3d* out);        // dispensers: types 40, 41, 49
int32_t compute_durandal_trajectory_data(vec3d* out);   // type 29: retarded, then boosted

// Seconds until release with a ground target (current target of class 1; anything else is
// fatal, "Incorrect target type for bomb time to release (CCWR)"); ticks = whole seconds x 200.
// A horizontal store speed under 1 ft/s gives 3600 s.
float get_time_to_bomb_impact(int32_t* ticks);          // level or dive delivery
float get_time_to_cbu_release(int32_t* ticks);          // dispenser
// The loft: seconds to the pull-up point (2.5 g to 45 degrees, held 2 s) and to the release,
// each limited to -100 .. 3600; an undecided solution gives ticks -1, 3600 s and no permission.
double get_time_to_loft_pull_up(int32_t* ticks);
double get_time_to_loft_release(int32_t* ticks);
int32_t get_bomb_release_allow();

// 1 when the gun's predicted stream passes within three target radii of the air target (always
// with the HUD failed), else 0.
int32_t get_gun_fire_allow();

} // namespace skarn
