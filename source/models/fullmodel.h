// source/models/fullmodel.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The full flight model (model_id 1): ten sub-steps per call of the whole aircraft.
void update_simple_flight_model();
// Earth position (ft), body velocity (ft/s), Euler angles (rad).
void initialise_model_state_vectors(const double_vector* position, const double_vector* velocity,
                                    double roll, double pitch, double heading);
void initialise_physical_constants(mass_block* mass);
void initialise_simple_model_variables();
// The quaternion's rates from the body rates, with a feedback that holds it at unit length.
void resolve_kinematic_equations(double_quaternion* rates, const double_quaternion* q, double p,
                                 double q_rate, double r);

} // namespace skarn
