// source/models/fullmodel.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The full flight model (model_id 1): ten sub-steps per call of the whole aircraft. Forces are
// in pounds on a mass of weight / 32.2 slugs; the body rates follow the flight-control system's
// rate commands through first-order lags.

extern double aircraft_g_limit;     // g, 9 unless the payload screen sets another
extern double g_factor;             // pitch authority, 0.8..1
extern int32_t minimum_time_in_air; // game-clock time before which a touchdown is a bounce
extern float auto_gear_and_flap_timer;
extern int32_t initiate_auto_gear_and_flap;

void update_simple_flight_model();
// Earth position (ft), body velocity (ft/s), Euler angles (rad).
void initialise_model_state_vectors(const double_vector* position, const double_vector* velocity,
                                    double roll, double pitch, double heading);
void initialise_physical_constants(mass_block* mass);
void update_model_weight(mass_block* mass);
void initialise_simple_model_variables();
void set_model_g_limit(double g);
// Puts the wings level and the nose no lower than level, as at a touchdown.
void level_aircraft();
// The quaternion's rates from the body rates, with a feedback that holds it at unit length.
void resolve_kinematic_equations(double_quaternion* rates, const double_quaternion* q, double p,
                                 double q_rate, double r);
// The model flies in still air: these do nothing and nothing calls them.
void compute_relative_airflow_vector();
void compute_wind_turbulance();

} // namespace skarn
