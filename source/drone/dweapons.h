// source/drone/dweapons.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Clears the drone's weapon state; its own target handle names its 3D object.
void initialise_drone_weapons(drone_record* drone);
// Fills the weapon slots from the shape's header; nothing until the headers carry weapons.
void initialise_drone_specific_weapons(drone_record* drone);

// Drone weapons and decoys.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void reinitialise_wingmen_drones();
void init_laser_bomb_data();

// The drone's weapon for its target: 0 without a target; until the weapon choice is built, its
// current weapon type.
int32_t get_drone_weapon_type(drone_record* drone);

// Marks the drone dead and its 3D object destroyed (the wreckage and notices come with the
// drone weapons).
void kill_drone(drone_record* drone);
// Re-derives the armed state and the single weapon after the loads change.
void check_drone_weapon_supply(drone_record* drone);
// Attack notices to the drone attacked; they note their calls until the drones answer them.
void notify_drone_targeted(drone_record* drone, drone_record* attacker);
void notify_drone_fired_at(drone_record* drone, drone_record* attacker);

} // namespace skarn
