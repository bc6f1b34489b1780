// source/models/reduced.h
#pragma once
#include <cstdint>

namespace skarn {

// The reduced flight model (model_id 0): the aircraft flown as a velocity vector whose speed
// follows the throttle lever and whose body rates follow the stick, with no forces.
void update_vector_flight_model();

} // namespace skarn
