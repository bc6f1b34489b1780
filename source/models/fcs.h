// source/models/fcs.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The flight-control system and the body-rate commands.
void update_control_systems(control_block* controls, aero_block* aero, navigation_state* state, double dt);
void compute_aero_control_rates(aero_block* aero, control_block* controls, const trig_block* trig, double s);
void calculate_takeoff_control_surface_angles();

} // namespace skarn
