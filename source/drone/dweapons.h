// source/drone/dweapons.h
#pragma once

namespace skarn {

struct drone_record;

// Clears the drone's weapon state; its own target handle names its 3D object.
void initialise_drone_weapons(drone_record* drone);
// Fills the weapon slots from the shape's header; nothing until the headers carry weapons.
void initialise_drone_specific_weapons(drone_record* drone);

} // namespace skarn
