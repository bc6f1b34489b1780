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
// The ship whose slot carries the drone; none while no ship carries any.
drone_record* get_drone_carrier(const drone_record* drone);
// 1 when the drone, coming from prev, has landed on the ship object it touches; no ship takes
// aircraft yet, so none has.
struct object_3d_instance;
struct vec3d;
int32_t drone_has_landed(drone_record* drone, object_3d_instance* object, const vec3d* prev);
// Places the player's drone on the deck slot that carries it; none does yet.
void set_up_user_on_carrier();

} // namespace skarn
