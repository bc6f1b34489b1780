// library/3dvisual/explode.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"

namespace skarn {

// ---- Air explosions -------------------------------------------------------------------------------
// A flip-book of the fifteen fireball frames on a camera-facing square, one frame per simulation
// step, drifting with a velocity and never sinking into the ground. The moving-fire smoke makes
// them during its first second.

enum : int32_t { explosion_free = 0, explosion_animated = 1 };

struct explosion_record {
    int32_t type;
    int32_t x, y, z;
    int32_t vx, vy, vz;         // world units per second
    int32_t size;               // half-width of the square, world units
    binary_angle angle;         // of the square about the view axis
    int32_t frame;              // -1 at creation (not drawn), then 0..14; 15 ends it
};
static_assert(sizeof(explosion_record) == 40);

constexpr int32_t explosion_buffer_size = 256;
constexpr int32_t explosion_frames = 15;
extern explosion_record explosion_buffer[explosion_buffer_size];
extern int32_t next_explosion;      // the slot the next creation overwrites

void initialise_explosions();
void deinitialise_explosions();
// Overwrites the slot at the ring pointer; a null velocity is none. Nothing off the map.
void create_air_explosion(const vec3d* position, int32_t size, const vec3d* velocity);
// Once per simulation step; an unknown type is fatal.
void update_explosions();
// Per frame: the visible explosions as object-buffer entries of type 5.
void scan_explosions();
// The explosion of a type-5 entry; an unknown type is fatal.
void draw_explosion(object_buffer_entry* entry);

} // namespace skarn
