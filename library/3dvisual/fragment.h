// library/3dvisual/fragment.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"

namespace skarn {

// ---- Fragments ------------------------------------------------------------------------------------
// Debris of a destroyed object: up to 64 pieces in a ring that reuses its slots in turn. Each
// spins, falls, bounces on the ground losing speed, and ends in a water impact when it comes
// down on a river, a lake or the sea. Pieces draw as mobile objects.

enum : int32_t { fragment_free = 0, fragment_active = 1 };

struct fragment_record {
    int32_t type;
    object_3d_instance instance;    // the piece's shape, placed at world, without sub-objects
    viewpoint world;                // position and Q31 orientation
    vec3d spin_axis;                // Q31 unit vector
    uint32_t spin_rate;             // binary angle per second
    int32_t velocity[3];            // world units per second
};

constexpr int32_t fragment_ring_size = 64;
// The owner's bit of a source instance that its pieces keep.
constexpr uint32_t fragment_kept_flag = 1u << 15;
// Downward acceleration: 8,192 world units (32 feet) per second squared.
constexpr int32_t fragment_gravity = 0x2000;

extern fragment_record fragment_buffer[fragment_ring_size];
extern int32_t next_fragment;

void initialise_fragments();
void deinitialise_fragments();

// Breaks the instance (only when flag is not 0) and every sub-instance at any depth into pieces
// moving with the velocity (world units per second), depth first.
void fragment_3d_object(const object_3d_instance* instance, int32_t vx, int32_t vy, int32_t vz, int32_t flag);
// One piece of the instance's shape at its world viewpoint, flung in a random direction at a
// speed that falls with the shape's size, plus the velocity given; draws random_number_seed.
void create_fragment(const object_3d_instance* instance, int32_t vx, int32_t vy, int32_t vz);
// Once per engine update (visual_delta_time): spin, gravity, movement, ground and water.
void update_fragments();
// Files the pieces on the eye's side of the clouds inside the eye-depth band as mobile objects.
void scan_fragments();

// The speed scale s = min(1, 300 / radius) and the bounce factor k = min(0.7, 210 / radius) of
// a shape's radius; a radius of 0 or less gives 1 and 0.7.
double fragment_speed_scale(int32_t radius);
double fragment_bounce_factor(int32_t radius);

} // namespace skarn
