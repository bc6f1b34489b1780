// source/drone/carrier.cpp
#include "source/drone/carrier.h"

namespace skarn {

// Takes both drones and returns, changing neither of them.
void remove_aircraft_from_carrier_data(drone_record*, drone_record*) {}

} // namespace skarn
