// source/weapons/dronefire.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

struct drone_record;
struct target_handle;
struct weapon_round;

// ---- Drone weapon firing ---------------------------------------------------------------------------
// The drones' and sites' side of weapon release: whether a weapon can bear on a target now, its aim
// (with lead for unguided rounds) and the round's launch, and the timing of the next shot and the
// next target acquisition. Which target, when to fire and how many rounds are left are the
// drones' own.

// What a shot answers.
enum : int32_t {
    shot_refused = -1,      // the aim point lies off the world or the line of fire is blocked: the
                            // shooter should look for another target
    shot_not_fired = 0,     // the weapon cannot bear on the target now
    shot_fired = 1,
};
struct drone_shot {
    int32_t result;         // shot_fired, shot_not_fired or shot_refused
    weapon_round* round;    // the launched round when fired, else none
};

// One shot at an air target. shooter and target are target handles; drone is the shooting drone
// (for a radar-guided gun, the target's drone, which is warned and weaves).
drone_shot shoot_at_aircraft(target_handle* shooter, target_handle* target, int32_t type, drone_record* drone);
// One unguided shot at a ground or mobile target, answered as above; guided types never fire.
drone_shot shoot_unguided_weapon_at_ground_mobile_object(target_handle* shooter, target_handle* target,
                                                         int32_t type, drone_record* drone);

// The aiming limits of a type relative to the shooter's heading, binary angles: the heading
// bound at most 0x7FFFFFFF, the pitch bounds within -90..+90 degrees.
int32_t get_heading_bound(int32_t type);
int32_t get_pitch_min_bound(int32_t type);
int32_t get_pitch_max_bound(int32_t type);

// The fire interval, or the burst interval when the type fires in bursts and the shot count is a
// multiple of its burst size, scaled by the forces level; 0 for no weapon.
int64_t weapon_fire_interval(int32_t type, int32_t shots);
// Ticks before the next shot: that interval c plus a random part below c / 2.
int32_t fire_randomiser(int32_t type, int32_t shots);
// Ticks before a target acquisition: the forces level's base acquire time (with flag 1, that of
// level 9) plus 0-999.
int32_t aquire_randomiser(int32_t flag);
// A ballistic round of the type launched by the handle, aimed at the position; a type that is not
// ballistic is fatal.
weapon_round* fire_balistic_weapon(const vec3d* position, target_handle* target, int32_t type);
// The turret gun does nothing: 8.
int32_t position_turret_gun();

} // namespace skarn
