// source/drone/shipair.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Aircraft carried by ships as sub-objects. No ship takes aircraft yet: registering fails (0).
int32_t register_carrier_aircraft(drone_record* drone);
void drone_take_off_from_carrier(drone_record* drone);
// The speed of the ship that carries the aircraft; 0 while no ship carries any.
int32_t get_drone_carrier_speed(const drone_record* drone);
// Empties the table of ships carrying aircraft before a mission is loaded.
void initialise_aircraft_carriers();

} // namespace skarn
