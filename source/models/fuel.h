// source/models/fuel.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The fuel tanks of the player's aircraft.
void initialise_fuel_tanks(fuel_block* fuel);
void determine_fuel_tank_status();
// The fuel on board, lb.
double get_all_Skarn_fuel();

} // namespace skarn
