// source/weapons/damage.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "source/weapons/rounds.h"

namespace skarn {

struct ground_object_entry;

// Hits on allied objects this flight, and the game time the drones read after the player's
// aircraft was badly hurt; both 0 at flight start.
extern int32_t friendly_fire_flag;
extern int32_t chicken_time;

// ---- Damage by rounds ----------------------------------------------------------------------------
// Until hits do damage, each of these notes its call and its arguments (source/calllog.h) and
// damages nothing.

// A round's explosion at the position: everything within its blast.
void damage_anything_in_range(const vec3d* position, weapon_round* round);
// A direct hit of the round on a mobile object.
void do_damage_to_mobile_object(object_3d_instance* object, weapon_round* round, const vec3d* position);
// A direct hit of the round on a ground object at the hit position, the round standing at
// round_position.
void do_damage_to_ground_object(ground_object_entry* entry, const vec3d* hit, weapon_round* round,
                                const vec3d* round_position);

} // namespace skarn
