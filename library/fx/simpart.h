// library/fx/simpart.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"

namespace skarn {

// ---- Rain and snow particles ---------------------------------------------------------------------
// Streaks kept in a small box in front of the eye (0 < depth < 1000), pushed past the eye as it
// moves, swaying with depth, fading in and out, and reborn ahead of the eye's motion when they
// leave the box. The frame keeps the eye movement below up to date every frame; nothing starts
// the layer in the game.

// The eye movement, kept by the frame: the eye of the last frame drawn, its movement in that
// frame's eye space (x sideways, y forward, z up) and the direction of the movement (all 0 when
// the eye did not move).
extern viewpoint old_vp;
extern int32_t vp_diff[3];
extern double norm_dir_x, norm_dir_y, norm_dir_z;

struct effect_particle;
using particle_move_function = void (*)(effect_particle* particle);

struct effect_particle {
    int32_t x;                  // sideways, in design-screen units at the eye's depth; 0 the centre
    int32_t y;                  // up along the eye's up axis, same units
    int32_t depth;              // ahead of the eye; live while 0 < depth < 1000
    int32_t unused_0[3];
    float fade;                 // brightness 0 to 0.8
    float first;                // 1.0 in a stash's first record, else 0; not read
    float size;                 // half-size of the streak before perspective
    float angle;                // the streak's turn in degrees
    float spin;                 // degrees added to the angle at every move
    int32_t data_size;          // of the data blocks, in a stash's first record
    int32_t out_of_range;       // 1 while the last range test found it outside the box
    int32_t out_of_range_count; // range tests in a row that found it outside
    int32_t unused_1[6];
    particle_move_function move;
    void* data;                 // a zeroed block of the stash's data size, owned by the record
};

constexpr int32_t rain_particle_count = 80;
extern effect_particle* rain_particles;
extern effect_particle* snow_particles;
// Shared by all particles, set by each move.
extern double sway_x, sway_y;

// count zeroed records, each with a zeroed data block of data_size bytes; null when any of it
// cannot be had (what was had is freed).
effect_particle* create_lamina_stash(int32_t data_size, int32_t count);
// The stash of count records and their blocks; null does nothing.
void free_lamina_stash(effect_particle* stash, int32_t count);
// A failure to make the stash is fatal. The game makes each stash once and keeps it; a second
// call makes it afresh and frees the old one.
void init_rain_effects();
void init_snow_effects();
// Tests, lays out and moves the rain, in the 640 x 480 design screen; nothing before the rain
// is made.
void draw_rain_effect();
// The streaks' squares are laid out in quad but not drawn: no texture or blending is given for
// them. Then every particle is tested against the box and moved by its routine.
void draw_effect_particles(effect_particle* stash, int32_t count);
void move_rain(effect_particle* particle);

} // namespace skarn
