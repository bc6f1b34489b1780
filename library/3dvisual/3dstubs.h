// library/3dvisual/3dstubs.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/clip3d.h"
#include "library/fx/lensflare.h"    // flare_index

namespace skarn {

// Entry points of the engine's and the world's units that are not built yet. Each does nothing
// or gives its empty result (no terrain, nothing to draw), and leaves this file for its own
// unit when that unit is written.


// Craters, wrecks and fragments.
void initialise_craters();
void update_craters();
void scan_craters();
void initialise_fragments();
void deinitialise_fragments();
void update_fragments();
void scan_fragments();
void scan_wrecks();

// Smoke, flames and explosions.
void initialise_smoke();
void deinitialise_smoke();
void update_smoke();
void scan_smoke();
void scan_flames();
void initialise_explosions();
void deinitialise_explosions();
void update_explosions();
void scan_explosions();

// Water, wakes and trails.
void init_splashes();
void ProcessWateryStuff();
void ScanWateryStuff();
void init_wakes();
void ProcessWakes();
void ScanWakes();
void InitTrails();
void ProcessTrails();

// Light points.
void reset_light_buffer();
void flush_light_buffer();
void add_light_type(int32_t index, uint32_t core_colour_0, uint32_t core_colour_1, uint32_t glow_colour_0,
                    uint32_t glow_colour_1, float core_size_0, float core_size_1, float glow_size_0,
                    float glow_size_1, float hold_0, float ramp_0_to_1, float hold_1, float ramp_1_to_0);
void init_lights();
// One lamp of a light class at a transformed vertex of an object. Replaced by the light points unit.
void draw_light(int32_t light_class, vertex_record* vertex);

// The player's afterburner flames and the screen effects.
extern int32_t lafter_start[3], lafter_end[3], rafter_start[3], rafter_end[3];
extern float left_ab_radius, right_ab_radius;
void AfterBurner(float radius, int32_t start[3], int32_t end[3], uint32_t core_colour, uint32_t inner_colour,
                 uint32_t outer_colour);
void draw_hud_glass();
void reset_blinded();
void update_night_vision();
void update_blinded();
void lens_flare(const int32_t light_source[3]);

// The rain and snow particles' view of the eye's movement.
extern viewpoint old_vp;            // the eye of the last frame drawn
extern int32_t vp_diff[3];          // its movement in the last frame's eye space
extern double norm_dir_x, norm_dir_y, norm_dir_z;

// The draw routines of the object buffer's entry types, by the units that file them.
void draw_crater(object_buffer_entry* entry);               // craters
void draw_explosion(object_buffer_entry* entry);            // air explosions
void draw_smoke(object_buffer_entry* entry);                // smoke
void draw_wreck_object(object_buffer_entry* entry);         // wreckage
void TankMuzzle(int32_t position[3]);                       // muzzle flashes
void ProjectAndDraw2(trail_record* trail);                  // trails
void DrawSpout(int32_t index);                              // water
void DrawSplash(int32_t index);

// Trails attached to an instance: released with it. Replaced by the trails unit.
struct object_3d_instance;
void DestroyLazyTrail(object_3d_instance* instance);

// The tracer streak drawn instead of the faces of shapes 7 and 345; 0 suppresses the faces.
// Replaced by the tracers unit.
int32_t fx_tracer_fire(object_3d_instance* instance, vertex_record* vertices, viewpoint* world,
                       int32_t level_of_detail);

// The shadow of an instance on the ground, at its range. Replaced by the shadows unit.
void draw_3d_object_shadow(object_3d_instance* instance);

} // namespace skarn
