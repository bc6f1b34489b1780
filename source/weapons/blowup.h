// source/weapons/blowup.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/maths/matrix.h"

namespace skarn {

// ---- Craters, explosions and blowing up ----------------------------------------------------------
// What a round's explosion leaves and what a destroyed object shows, built from the world's
// craters, water bases and smoke emitters and the random sound rows. Sizes are world units.

struct ground_object_entry;
struct weapon_round;

// A burst this far above the terrain under it is an airburst (100 ft).
constexpr int32_t airburst_height = 25600;
// A destroyed mobile object this far above the terrain burns in the air (20 ft).
constexpr int32_t burning_in_the_air_height = 5120;
// The splash effect of a round that bursts on water.
constexpr int32_t water_impact_sound = 688;
// The carrier never blows up.
constexpr int32_t carrier_shape_index = 1250;

// The mark a burst leaves on the surface under the position: on plain ground (surface 0) a
// small scalable crater of half the size, on water a splash, on roads, railways, runways and
// taxiways a heave crater of the full size; a size of 0 on ground leaves a cannon crater turned
// to the heading. Nothing off the map.
void create_creative_crater(int32_t size, const vec3d* position, binary_angle heading);
// A shell mark turned to the heading.
void create_creative_cannon_crater(const vec3d* position, binary_angle heading);
// Kept for their callers; they show nothing.
void create_creative_air_explosion();
void create_creative_ground_explosion();
// Six to nine burning fragments thrown upward and outward from the position, each trailing
// smoke puffs of the size. Nothing off the map.
void create_debris_explosion(const vec3d* position, int32_t size);
// A random effect of the explosions' sound row at the position; none for size 0.
void create_explosion_sound(int32_t size, const vec3d* position);

// The round's explosion at the position (none: where the round is). Nothing when skip is set
// or there is no round; skip_effects leaves out the sight and keeps the sound.
void blow_up_weapon_object(weapon_round* round, int32_t skip, int32_t skip_effects, const vec3d* position);

// A destroyed ground object: debris, smoke, its destroyed shape and its sound.
void blow_up_ground_object(ground_object_entry* entry, const vec3d* position);
// A destroyed mobile object where it stands: burning in the air, a water impact on water,
// debris and smoke on land, and its sound. Nothing for the carrier.
void blow_up_mobile_object(object_3d_instance* object, int32_t speed);
// Damage that did not destroy: an explosion sound by a quarter of the shape's radius.
void partly_blow_up_ground_object(ground_object_entry* entry, const vec3d* position);
void partly_blow_up_mobile_object(object_3d_instance* object, int32_t speed);

} // namespace skarn
