// source/models/fuel.cpp
#include "source/models/fuel.h"

namespace skarn {

// The tanks keep what was put in them until the fuel system is built.
void initialise_fuel_tanks(fuel_block*) {}
void determine_fuel_tank_status() {}

} // namespace skarn
