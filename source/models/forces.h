// source/models/forces.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// Ground, brake, hook and catapult forces while the wheels touch; in the air none.
void determine_nonaero_forces();
// The rolling friction of the surface under the wheels; 0 in the air.
float get_rolling_friction_gain();
// The arresting wire's pull after a deck landing, added to the drag.
void calculate_arrestor_hook_forces();
void initialise_catapult_data();
// Keeps the position 2,000 ft inside the map and on or above the ground; 1 on contact.
int32_t clip_earth_position(double_vector* position);
// The speed scaled down to 4,000 ft/s when above it.
void bound_velocity(double* u, double* v, double* w);
// The body velocity without its downward part in earth axes.
void clip_velocity_with_ground(double* u, double* v, double* w, const double_matrix m);

// A tumble after falling backwards. Nothing calls it, so the effects stay 0.
void determine_tumbling_effects();
extern double pitch_moment_tumble_effect, roll_moment_tumble_effect, yaw_moment_tumble_effect;
extern int32_t model_tumble_detected;

} // namespace skarn
