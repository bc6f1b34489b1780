// source/drone/carrier.h
#pragma once

namespace skarn {

struct drone_record;

// Takes an aircraft off the carrier's deck list while a carrier mission is loaded; the deck
// list comes with the carrier.
void remove_aircraft_from_carrier_data(drone_record* carrier, drone_record* aircraft);

} // namespace skarn
