// source/models/fuel.cpp
#include "source/models/fuel.h"

#include "source/models/model.h"

namespace skarn {

// The tanks keep what was put in them until the fuel system is built.
void initialise_fuel_tanks(fuel_block*) {}
void determine_fuel_tank_status() {}

double get_all_Skarn_fuel() { return model.fuel.total_fuel; }
} // namespace skarn
