// source/weapons/damage.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "source/weapons/rounds.h"

namespace skarn {

struct drone_record;
struct ground_object_entry;

// ---- Damage and kills ------------------------------------------------------------------------------
// A round's explosion becomes damage: a ground object keeps it in the eight damage bits of its
// flag word, a drone in its damage byte, until it reaches the shape's strength (255: it cannot be
// destroyed, and takes none). Each object dies once: its destroyed bit, or the dead bit of its 3D
// instance, guards every kill. A round with no launcher stands for the player's own aircraft
// running into the object.

// The largest destruction of the current explosion, for the explosion's size.
extern int32_t max_damage;
extern int32_t max_damage_radius;
// Hits on allied objects by the player's rounds since the last "FRIENDLY FIRE", and the game
// time the drones read after the player's aircraft was badly hurt; both 0 at flight start.
extern int32_t friendly_fire_flag;
extern int32_t chicken_time;

// A round's explosion at the position: nothing for weapon type 11; otherwise its blast, then the
// mobile objects within five and the ground objects within twice its blast radius.
void damage_anything_in_range(const vec3d* position, weapon_round* round);
// Direct hits: the object hit, then everything else within twice the blast radius (or twice the
// secondary blast radius of a ground object that fell) from the round's position.
void do_damage_to_mobile_object(object_3d_instance* object, weapon_round* round, const vec3d* position);
void do_damage_to_ground_object(ground_object_entry* entry, const vec3d* hit, weapon_round* round,
                                const vec3d* round_position);
// Every live object within the radius but the one left out is damaged; each that dies has its
// score and friendly fire counted.
void damage_mobiles_in_range_exclusive(const vec3d* position, weapon_round* round, object_3d_instance* excluded,
                                       int32_t radius);
void damage_ground_objects_in_range_exclusive(const vec3d* position, weapon_round* round,
                                              ground_object_entry* excluded, int32_t radius);
// Adds the damage of the round to one object, killing it at its strength; the damage dealt.
int32_t damage_ground_object(ground_object_entry* entry, const vec3d* hit, weapon_round* round,
                             const vec3d* round_position);
int32_t damage_mobile_object(object_3d_instance* object, weapon_round* round, const vec3d* position);
// The damage the round deals a shape at the distance (world units). It moves the shared
// random_number_seed, and in game modes 1, 4 and 5 the round's own generator.
int32_t calculate_damage(int32_t shape, weapon_round* round, int32_t distance);

// Destroys a ground object once: the debrief record, the notice to the other players, its blast,
// the whole bridge when it was a section of one, the mission check. A launcher that is neither a
// ground object nor a drone is fatal ("Killed by something strange!").
void kill_ground_object(ground_object_entry* entry, const vec3d* position, weapon_round* round);
// The same for a kill another player's notice reports, side the destroyer's side code.
void kill_remote_ground_object(ground_object_entry* entry, const vec3d* position, int32_t side);
// Destroys a mobile object once and records who killed it; the player's aircraft ends the flight
// (die code 4) unless invulnerable.
void kill_3d_instance(object_3d_instance* object, weapon_round* round);
// Kills a drone's object once by a network notice or with a team member: side is the destroyer's
// side code; the second form takes it from the killer drone (none: 0).
void kill_remote_3d_instance(object_3d_instance* object, int32_t side);
void kill_remote_3d_instance(object_3d_instance* object, drone_record* killer);
// The death by shape: deck crew die as humans, a machine gun takes its gunner, the stretcher its
// bearers; in game modes 4 and 5 other shapes are only blown up.
void do_the_killing_bit(object_3d_instance* object, int32_t side);
// Every section of the destroyed entry's bridge within reach of the position falls with it.
void marks_damage_segments_of_a_bridge_which_has_just_had_one_section_destroyed_routine(
    ground_object_entry* entry, const vec3d* position, weapon_round* round);

void initialise_max_damage();
// A shape destroyed by the current explosion: its strength (255 is fatal, "Just destroyed an
// undestroyable object!!") and secondary blast radius may enlarge it.
void calculate_max_damage(int32_t shape);
// 1 when the object exists and a drone owns it.
int32_t must_be_drone(const object_3d_instance* object);

// Side codes: for the notices to the other players (mirrored in capture-the-flag games, game
// mode 6), and for this machine's records; 1 for side 1, else 2.
int32_t get_passed_destroyer(int32_t side);
int32_t get_local_destroyer(int32_t side);
// The identifier of the drone's task as the notices carry it (0 without a task).
int32_t get_passed_task_id(const drone_record* drone);

// ---- The player's aircraft -----------------------------------------------------------------------
// After the damage byte of the player's drone grew: the shake, then failures rolled from
// user_damage_seed, one roll per ten points.
void do_damage_to_user();
// One failure of a strength -1.0..0.96 for the new damage: a list by how bad it is, an entry by
// chance; an entry already failed, or whose equipment is not fitted, does nothing.
void damage_user_item(double strength, int32_t new_damage);

// ---- Score and friendly fire ----------------------------------------------------------------------
// The quick-start score of a kill at the forces level.
void do_scoring(int32_t shape);
// For a kill by the player's round of a shape that is scored: the score, or on side 1 the
// friendly-fire messages.
void auxillary_effects(weapon_round* round, int32_t side, int32_t shape, drone_record* drone);

} // namespace skarn
