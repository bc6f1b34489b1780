// source/models/forces.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// Ground, brake, hook and catapult forces while the wheels touch; in the air none.
void determine_nonaero_forces();
void initialise_catapult_data();
// Keeps the position 2,000 ft inside the map and on or above the ground; 1 on contact.
int32_t clip_earth_position(double_vector* position);
// The speed scaled down to 4,000 ft/s when above it.
void bound_velocity(double* u, double* v, double* w);

} // namespace skarn
