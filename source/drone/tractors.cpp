// source/drone/tractors.cpp
#include "source/drone/tractors.h"

namespace skarn {

void initialise_towing_vehicles(carrier_deck_record*) {}

} // namespace skarn
