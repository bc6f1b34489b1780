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
// The world position of the aircraft's slot on its ship: 1 with the point, 0 without a slot.
int32_t get_carrier_aircraft_landing_point(drone_record* drone, int32_t out_point[3]);
// The height of the ship's deck (0 without a ship), and the aircraft going back into its slot.
int32_t get_drone_carrier_deck_level(const drone_record* drone);
void drone_land_on_carrier(drone_record* drone);

} // namespace skarn
