// library/3dvisual/smoke.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"

namespace skarn {

// Texture stash slots of the smoke and fireball pictures, -1 until the game textures are loaded:
// smoke_index is followed by the four further smoke puffs, explode_index by the fifteen fireball
// frames.
extern int32_t smoke_index;
extern int32_t steam_index;
extern int32_t explode_index;

// ---- Puffs --------------------------------------------------------------------------------------
// The world's smoke and fireball puffs: camera-facing squares that grow, fade and drift. Units are
// world units, visual-clock ticks (200 a second) and binary angles.

enum : int32_t {
    puff_free = 0,
    puff_trail = 1,         // reserved: nothing makes one; it only ages out
    puff_smoke = 2,
    puff_fireball = 3,
};

// Kinds, by source. Smoke: 2 burning objects and chimneys, 3 the smoke of a burning-and-exploding
// object, 4 ballistic debris and bomblets, 5 moving fire, 6 steam. Fireballs: 2 the fireball
// explosion, 3 a burning-and-exploding object.
enum : int32_t {
    smoke_burning = 2,
    smoke_exploding = 3,
    smoke_ballistic = 4,
    smoke_moving_fire = 5,
    smoke_steam = 6,
    fireball_explosion = 2,
    fireball_burning = 3,
};

struct smoke_record {
    int32_t type;
    int32_t kind;
    int32_t x, y, z;
    int32_t scale;              // 256 at birth
    int32_t size;               // starting half-width of the square
    int32_t lifetime;           // ticks
    int32_t age;                // ticks
    binary_angle angle;         // of the square about the view axis
    int32_t spin;               // fireballs: binary angle per second added to the angle
    int32_t trail_reserved[2];
    int32_t drift_x, drift_y, drift_z;  // world units per second
    int32_t trail_reserved2;
};
static_assert(sizeof(smoke_record) == 68);

constexpr int32_t smoke_buffer_size = 4096;
extern smoke_record smoke_buffer[smoke_buffer_size];
extern int32_t next_smoke;          // the slot the next creation overwrites

// A smoke puff (scale 256, age 0, a random whole-degree angle, no spin or drift) at the ring
// pointer; null, writing nothing, off the map.
smoke_record* create_single_damage_smoke(const vec3d* position, int32_t size, int32_t kind, int32_t lifetime);
// Only for a smoke puff; a null puff is ignored.
void set_damage_smoke_drift(smoke_record* puff, int32_t dx, int32_t dy, int32_t dz);
// A fireball puff (angle 0, the given spin); null off the map.
smoke_record* create_single_fireball(const vec3d* position, int32_t size, int32_t spin, int32_t kind,
                                     int32_t lifetime);
// Only for a fireball puff; a null puff is ignored.
void set_fireball_drift(smoke_record* puff, int32_t dx, int32_t dy, int32_t dz);

// A billowing ball of fireball puffs in rows facing the eye, widest in the middle: form 0 large,
// form 1 small, the scale a factor of either. A scale below 1/1280 makes nothing.
void create_fireball_explosion(const vec3d* position, int32_t form, float scale);

// ---- Emitters -----------------------------------------------------------------------------------

enum : int32_t {
    emitter_free = 0,
    emitter_burning = 2,        // a destroyed object that burns
    emitter_exploding = 3,      // a destroyed object that burns and explodes
    emitter_ballistic = 4,      // a burning fragment flying under gravity, made only near the eye
    emitter_moving_fire = 5,    // moved by its owner every step
    emitter_steam = 6,          // moved by its owner every step
    emitter_chimney = 7,        // permanent
};

struct smoke_emitter_record {
    int32_t type;
    int32_t x, y, z;
    int32_t previous_x, previous_y, previous_z;    // before the last update_smoke_emitter_pos
    int32_t vx, vy, vz;         // ballistic: world units per second; unused by the others
    int32_t puff_size;          // ballistic: also the spacing of the puffs along the path
    int32_t lifetime;           // ticks
    int32_t age;
    int32_t burst_size;         // types 2 and 3: the size of the fireball explosion they open with
    float accumulator;          // puffs owed
};
static_assert(sizeof(smoke_emitter_record) == 60);

constexpr int32_t smoke_emitter_buffer_size = 400;
extern smoke_emitter_record smoke_emit_buffer[smoke_emitter_buffer_size];
extern int32_t next_smoke_emitter;

// An emitter at the ring pointer, which then moves on past chimneys; a null vector is zero. Null
// for a ballistic emitter more than one sector from the eye's.
smoke_emitter_record* create_smoke_emitter(const vec3d* position, const vec3d* vector, int32_t puff_size,
                                           int32_t type, int32_t burst_size);
// 1 when the emitter is alive and now stands at the position, 0 for a free slot.
int32_t update_smoke_emitter_pos(smoke_emitter_record* emitter, const vec3d* position);

// A chimney emitter on every ground object of the chimney shape; once per flight.
constexpr int32_t chimney_shape_index = 445;
void add_chimney_smoke_emitters();
// Puts out the chimney nearest the position on the ground; nothing when there is none.
void remove_chimney(const vec3d* position);

// ---- Flames and tank muzzles of this frame ---------------------------------------------------------
// Made during the simulation, filed and emptied by scan_flames, drawn by the afterburner flame.

struct flame_record {
    int32_t radius;
    int32_t start[3];           // the nozzle, world position
    int32_t end[3];             // the tip
};

constexpr int32_t flame_buffer_size = 300;
extern flame_record flame_buffer[flame_buffer_size];
extern int32_t next_free_flame;     // after the last listed

constexpr int32_t tank_muzzle_buffer_size = 200;
extern int32_t tank_muzzle[tank_muzzle_buffer_size][3];
extern int32_t current_muzzle_index;

// Dropped when the list is full.
void create_flame(int32_t radius, const int32_t start[3], const int32_t end[3]);
void create_tank_muzzle(const int32_t position[3]);

// ---- The engine's calls ------------------------------------------------------------------------------

void initialise_smoke();
void deinitialise_smoke();
// Once per simulation step: the emitters, then the puffs. An unknown type is fatal.
void update_smoke();
// Per frame: the visible puffs as object-buffer entries of type 6; none with the smoke mode 2 or
// the eye inside the cloud layer.
void scan_smoke();
// Per frame: the listed tank muzzles (type 11) and flames (type 10), then both lists emptied.
void scan_flames();
// The puff of a type-6 entry.
void draw_smoke(object_buffer_entry* entry);

// ---- Shared with the air explosions -----------------------------------------------------------------

// v x dt of the last update: the Q31 product of v and visual_delta_time, rounded.
int32_t per_second_step(int32_t v);
// Whether an effect at height z passes the cloud layer's rule for the eye: below the base with
// the eye below the clouds, above the top otherwise.
bool effect_clear_of_clouds(int32_t z);
// Files an effect at the world position as an entry of the type when its eye depth lies inside
// the configuration's band; null when it lies outside (nothing filed) or when the buffer is full
// (*full set). The caller fills the entry's data, then files it with distance_sort_object.
object_buffer_entry* get_effect_entry(int32_t type, int32_t x, int32_t y, int32_t z, bool* full);
// The world position in eye space (x right, y depth, z up).
vec3d effect_eye_position(int32_t x, int32_t y, int32_t z);
// Draws a square of half-width w at the eye-space point, turned by the angle about the view axis,
// double-sided in the colour (alpha on top) with the stash slot's texture. Nothing without it.
void draw_effect_square(const vec3d* eye, int32_t w, binary_angle angle, uint32_t colour, int32_t texture_slot);

} // namespace skarn
