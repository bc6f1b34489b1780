// source/models/fcs.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The flight-control system: once per sub-step the stick, pedals and levers become roll, pitch
// and rudder commands, then the commands and the airflow become the body-rate commands the
// rates follow.

extern double trimming_alpha_term;          // sin^2 of the angle-of-attack error
extern double takeoff_pitch_moment_effect;  // rad/s of nose-up help

// The departure after a launch with the stick moved: the disturbances added to the pitch
// stick, roll stick and pedals, and the time since it began (s).
extern float departure_disturbance[3];
extern float departure_time;

void update_control_systems(control_block* controls, aero_block* aero, navigation_state* state, double dt);
// s is the wing area.
void compute_aero_control_rates(aero_block* aero, control_block* controls, const trig_block* trig, double s);
// The rudder a carrier approach under the autopilot holds against the sideslip.
void augment_rudder_demand();
void calculate_takeoff_control_surface_angles();
// Flight-start reset of the damage, departure and take-off surface memories.
void initialise_control_systems();

} // namespace skarn
