// source/weapons/targets.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

struct drone_record;
struct ground_object_entry;
struct object_3d_instance;
struct weapon_round;

// ---- Target handles ---------------------------------------------------------------------------
// The one way weapons, rounds, radars, displays and drones refer to what they aim at: a ground
// object, a mobile object (a drone or a round) or a fixed point. Designated handles are slots of
// the shared pool; every drone embeds the handle that stands for itself; the player's current
// target is a handle value the radar writes whole.

enum : int32_t {
    target_kind_none = 0,           // a free slot
    target_kind_ground_object = 1,
    target_kind_mobile_object = 2,
    target_kind_fixed_point = 3,
};

struct target_handle {
    int32_t relative_position[3];   // from the player's aircraft (current target only)
    int32_t position[3];            // ground objects and fixed points; the radar's copy for the current target
    int32_t closing_velocity[3];    // the player's velocity minus the target's (current target only)
    int32_t type;                   // target_kind_...
    int32_t classification;         // 0 not known yet, 1 ground, 2 air
    void* object;                   // the ground-object entry or the mobile 3D instance; none for a point
    int32_t track_position[3];      // as the radar last saw it
};

// The pool: a slot is free while its type is 0. Zero at program start and not cleared between
// flights: each owner releases what it designated.
constexpr int32_t target_slots = 6048;
extern target_handle targets[target_slots];
extern int32_t number_active_targets;
extern int32_t last_target_slot;   // one past the slot taken last; the next search starts there

// The player's current target; type 0 none. The player's drone points at it.
extern target_handle current_target;

// Zero-fills the pool, its count and last_target_slot.
void initialise_targets();
// A free slot, its count taken; more than 6048 in use is fatal ("No target slots left"). The
// search runs from last_target_slot to the end, then from 0; none found gives the count back and
// returns none.
target_handle* get_next_target_slot();
// Frees the slot: zero-filled; a slot already free changes nothing.
void release_target(target_handle* handle);
// Frees a designated handle; a drone's own handle is left alone; none is ignored. A round's
// handle, or a mobile object of unknown or illegal owner kind, is fatal.
void release_target_sanely(target_handle* handle);

// A slot made the ground object's target at the position (classification not yet known).
target_handle* designate_ground_target(ground_object_entry* ground_object, const int32_t position[3]);
// A slot made a fixed point at the position; it reads as ground even in the air.
target_handle* designate_fixed_point_target(const int32_t position[3]);
// A drone's own handle (no slot taken); a round or an instance of unknown or illegal owner kind
// is fatal.
target_handle* designate_mobile_target(object_3d_instance* instance);

// ---- Queries ----------------------------------------------------------------------------------------
// A handle of type 0 is fatal ("Trying to get data on target of unknown type"), a type above 3
// fatal ("Trying to get data on target of illegal (%d) type"), a mobile object of owner kind 0
// fatal ("Mobile instance of unknown type..."); the stated fallbacks are for the form's sake.

int32_t get_target_position(target_handle* handle, int32_t out_position[3]);    // 1
vec3d* get_target_pos(target_handle* handle);      // the live position
// A Q31 unit vector: the player's aircraft its velocity, another mobile object its forward
// axis, a ground object (sin h, cos h, 0) of its heading, a fixed point (0, 1, 0).
int32_t get_target_heading_vector(target_handle* handle, int32_t out_vector[3]);
int32_t get_target_object_number(target_handle* handle);
int32_t get_target_speed(target_handle* handle);   // world units per second
int32_t get_target_status(target_handle* handle);  // 1 destroyed (a free handle too), 0 alive
int32_t get_target_side(target_handle* handle);    // 0-3
int32_t get_target_damage(target_handle* handle);
int32_t target_emits_radar(target_handle* handle);
// 1 ground, 2 air; computed once and cached in the handle.
int32_t get_target_classification(target_handle* handle);
int32_t target_laser_designated_by_ground_forces(target_handle* handle);
int32_t has_target_chaffed(target_handle* handle);
int32_t has_target_flared(target_handle* handle);
// 1 for the same handle, or the same type and (fixed points) position or (others) object.
int32_t targets_equivalent(const target_handle* a, const target_handle* b);
// For diagnostic texts: the shape's long or short name, a drone's own name first.
const char* get_target_name(target_handle* handle, int32_t long_form);
// 1 when the target's sector is within the range (rounded to whole sectors) of the point's on
// both axes.
int32_t target_in_sector_range(target_handle* handle, const vec3d* point, int32_t range);

// 1 when nothing blocks the line from one position to the other but what the to handle wants:
// the terrain, another mobile object, or a ground object nearer than the wanted drone.
int32_t line_intercepts_target(const int32_t from[3], const int32_t to[3], target_handle* from_handle,
                               target_handle* to_handle);
int32_t line_of_sight_on_target(target_handle* from, target_handle* to);

// The owner of a mobile handle's instance (the caller knows its kind), else none.
drone_record* get_target_as_drone_func(target_handle* handle);
weapon_round* get_target_as_round_func(target_handle* handle);
ground_object_entry* get_target_as_gndobj_func(target_handle* handle);
// Prints a drone owner's record; returns the object it looked at.
void* display_target_debug(target_handle* handle);

// The firing range limits of a target, world units: a drone's own weapon ranges, a ground
// object's from its sector's AAA, SAM, tank and APC gameplay objects; 0 for anything else.
int32_t get_target_min_weapon_range(target_handle* handle);
int32_t get_target_max_weapon_range(target_handle* handle);
// The heading and pitch of the point seen from the position along the three Q31 axes (right,
// forward, up), the heading limited to -90..+90 degrees and the pitch to -60..+40; returns 1.
int32_t get_axis_heading_and_pitch_to_vec3d(const vec3d* position, const vec3d* point, const int32_t axes[9],
                                            int32_t* out_heading, int32_t* out_pitch);

} // namespace skarn
