// source/weapons/launch.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"

namespace skarn {

struct drone_record;

// ---- Round launch --------------------------------------------------------------------------------
// A request to fire a weapon type becomes a round of the pool with its 3D object, start velocity,
// attitude and target; launch_round then releases it with its sound. Four constructs match the
// round classes of the weapon table: unguided (guns, rockets), guided (missiles and guided
// bombs), ballistic (indirect fire that is not flown) and simple (bombs, dispensers,
// submunitions, chaff and flares).
//
// Every construct first checks that the launch x and y lie on the map (0..0x0FFFFFFF); outside
// is fatal with its second text. A full pool is fatal ("QL error 0131", then its first text).
// It returns the round, built but not yet launched:
//   construct_unguided_weapon  "QL error 0123" / "QL error 0124"
//   construct_guided_weapon    "QL error 0125" / "QL error 0126"
//   construct_balistic_weapon  "QL error 0127" / "QL error 0128"
//   construct_simple_weapon    "QL error 0129" / "QL error 0130"
// Each _into twin fills a slot it is given; a null slot does nothing.

weapon_round* construct_unguided_weapon(int32_t type, const viewpoint* launch, target_handle* launcher,
                                        drone_record* drone);
// With a target its whole handle is copied into the round and the has-target bit set (type 18
// also takes a corkscrew phase); the designator is the laser's, or none.
weapon_round* construct_guided_weapon(int32_t type, const viewpoint* launch, target_handle* designator,
                                      target_handle* launcher, target_handle* target, drone_record* drone);
// A shell that is not flown: it comes down within the weapon's spread of the aim point, at a
// time set by its flight from the launcher, and the launcher's handle is the round's.
weapon_round* construct_balistic_weapon(int32_t type, const vec3d* aim, target_handle* launcher);
// The weapon's own value (a pod's, a dispenser's) is kept whole in the round; the motor is off.
weapon_round* construct_simple_weapon(int32_t type, const viewpoint* launch, target_handle* launcher,
                                      int32_t value, drone_record* drone);

void construct_unguided_weapon_into(weapon_round* round, int32_t type, const viewpoint* launch,
                                    target_handle* launcher, drone_record* drone);
void construct_guided_weapon_into(weapon_round* round, int32_t type, const viewpoint* launch,
                                  target_handle* designator, target_handle* launcher, target_handle* target,
                                  drone_record* drone);
void construct_balistic_weapon_into(weapon_round* round, int32_t type, const vec3d* aim, target_handle* launcher);
void construct_simple_weapon_into(weapon_round* round, int32_t type, const viewpoint* launch,
                                  target_handle* launcher, int32_t value, drone_record* drone);

// Puts a built round in flight: the launched bit, launch_time, and the launch sound. Returns
// the round (none for none).
weapon_round* launch_round(weapon_round* round);

// The record's start: type and launcher, counters, stage, decoy and fins 0, no trail, not
// launched, its own seed from two steps of the shared seed, the motor on when the weapon has a
// motor acceleration.
void initialise_weapon_round(weapon_round* round, int32_t type, target_handle* launcher);
// The round's 3D object in its own storage on its own viewpoint (owner the round, owner kind 2,
// the launching drone's side), its start velocity, speed and attitude with the bank taken out,
// and its place in the mobile-object map. The variants fill the shape's empty sub-object places
// in order; the list ends with zeros.
void initialise_visible_weapon(weapon_round* round, const viewpoint* launch, drone_record* drone,
                               const int32_t* variants);

// For a weapon with an exhaust flame: the round's object rebuilt with the flame shown or hidden.
void add_a_flame(weapon_round* round);
void remove_a_flame(weapon_round* round);

// A dispenser's or submunition's release: the submunition speed along the forward axis, the
// drag factor, then each velocity component moved by up to 15,000 either way (small: 2,500).
void random_spread_for_cluster_bomb(weapon_round* round, int32_t small);
// Scales a dropped store's velocity to its release speed times the factor of its class and
// stage: 0.9 for free-fall and guided bombs; the runway cratering bomb (29) 0.9, 0.6 and 0.3 in
// stages 1 to 3; other retarded stores 0.6 in stages 0 and 1. Other rounds keep their velocity.
void add_simple_drag_factor(weapon_round* round);
// 1 for the dummy types 92-126.
int32_t check_for_dummy_weapon(int32_t type);

// The corkscrew phase of type 18: 0 or 840.
extern int32_t spiral_offset;
int32_t get_spiral_offset();
// Set by a dispenser before it releases its submunitions, which take it as their speed.
extern int32_t initial_speed_for_submunitions;
void set_initial_speed_for_submunitions(int32_t speed);
int32_t get_initial_speed_for_submunitions();

// ---- Launch sounds ---------------------------------------------------------------------------------
// Heard from the eye the sound listener follows (vp). Volume 63 at the eye falling by 63 every
// 204,800 units, never below 5. Pan 0x8000 straight ahead, at most 32,040 either way (44
// degrees, folded so that behind sounds as in front).
int32_t calculate_external_sound_volume(const vec3d* position);
int32_t calculate_external_sound_panning(const vec3d* position);
// The launch effect of a weapon type: the player's gun 599; none (0) outside 1..121 and for the
// silent types.
int32_t get_launch_sound_effect(int32_t type);
constexpr int32_t gun_sound_effect = 599;
constexpr int32_t incoming_shell_sound_effect = 616;
// The flash of a drone's turret gun, cycled 1, 2, 3 by each turret shot.
extern int32_t turret_flash_counter;

} // namespace skarn
