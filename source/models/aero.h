// source/models/aero.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The aerodynamic state, the coefficients, the flap schedules and the body forces.

// Flap effects: leading edge / 35 degrees, trailing edge / 45 degrees, and their blend.
extern double model_LE_flap_effect, model_TE_flap_effect, model_flap_effect;
// The blend as the autopilot's lift law reads it; 0 at start.
extern double flap_effect;

void compute_aero_state_variables(aero_block* aero, const navigation_state* state);
// s is the wing area.
void compute_aero_coefficients(aero_block* aero, const control_block* controls, const trig_block* trig,
                               double s);
void initialise_moment_coefficients(aero_block* aero);
void calculate_flap_settings();
void initialise_flap_settings();
// The lift coefficient for 1 g at an altitude (ft) and speed (ft/s).
double get_CL_level_flight(double altitude, double speed);
double get_alpha_from_CL(double c_lift);

} // namespace skarn
