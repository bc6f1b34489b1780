// source/models/fcs.cpp
#include "source/models/fcs.h"

namespace skarn {

// No rate commands until the flight-control system is built.
void update_control_systems(control_block*, aero_block*, navigation_state*, double) {}
void compute_aero_control_rates(aero_block*, control_block*, const trig_block*, double) {}
void calculate_takeoff_control_surface_angles() {}

} // namespace skarn
