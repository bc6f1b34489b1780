// library/3dvisual/3dstubs.cpp
#include "library/3dvisual/3dstubs.h"

namespace skarn {

int32_t lafter_start[3], lafter_end[3], rafter_start[3], rafter_end[3];
float left_ab_radius, right_ab_radius;
viewpoint old_vp;
int32_t vp_diff[3];
double norm_dir_x, norm_dir_y, norm_dir_z;


void initialise_craters() {}

void update_craters() {}

void scan_craters() {}

void initialise_fragments() {}

void deinitialise_fragments() {}

void update_fragments() {}

void scan_fragments() {}

void scan_wrecks() {}

void initialise_smoke() {}

void deinitialise_smoke() {}

void update_smoke() {}

void scan_smoke() {}

void scan_flames() {}

void initialise_explosions() {}

void deinitialise_explosions() {}

void update_explosions() {}

void scan_explosions() {}

void init_splashes() {}

void ProcessWateryStuff() {}

void ScanWateryStuff() {}

void init_wakes() {}

void ProcessWakes() {}

void ScanWakes() {}

void InitTrails() {}

void ProcessTrails() {}

void reset_light_buffer() {}

void flush_light_buffer() {}

void add_light_type(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, float, float, float, float,
                    float) {}

void init_lights() {}

void draw_light(int32_t, vertex_record*) {}

void AfterBurner(float, int32_t[3], int32_t[3], uint32_t, uint32_t, uint32_t) {}

void draw_hud_glass() {}

void reset_blinded() {}

void update_night_vision() {}

void update_blinded() {}

void lens_flare(const int32_t[3]) {}

void draw_crater(object_buffer_entry*) {}

void draw_explosion(object_buffer_entry*) {}

void draw_smoke(object_buffer_entry*) {}

void draw_wreck_object(object_buffer_entry*) {}

void TankMuzzle(int32_t[3]) {}

void ProjectAndDraw2(trail_record*) {}

void DrawSpout(int32_t) {}

void DrawSplash(int32_t) {}

void DestroyLazyTrail(object_3d_instance*) {}

int32_t fx_tracer_fire(object_3d_instance*, vertex_record*, viewpoint*, int32_t) { return 1; }

// The shadows unit replaces it.
void draw_3d_object_shadow(object_3d_instance*) {}

} // namespace skarn
