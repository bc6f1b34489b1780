// source/weapons/blowup.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"

namespace skarn {

// ---- Blowing things up ---------------------------------------------------------------------------
// Until explosions are built, a blow-up notes its call and where the object stood
// (source/calllog.h).

struct ground_object_entry;
struct vec3d;
struct weapon_round;

void blow_up_mobile_object(object_3d_instance* object, int32_t speed);
void partly_blow_up_mobile_object(object_3d_instance* object, int32_t speed);
void blow_up_ground_object(ground_object_entry* entry, const vec3d* position);
void partly_blow_up_ground_object(ground_object_entry* entry, const vec3d* position);
// The round's own explosion at the position; skip leaves out the object it hit, skip_effects
// the sight and sound.
void blow_up_weapon_object(weapon_round* round, int32_t skip, int32_t skip_effects, const vec3d* position);

} // namespace skarn
