// source/avionics/padlock.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;

// ---- Padlock target tracking -------------------------------------------------------------------
// F4 locks the cockpit window (view 0) and the virtual cockpit's head (view 21) onto an airborne
// target: the window turns by itself to keep it near the screen's centre, a sight is drawn round
// it and a small panel tells where it lies against the nose. Ctrl+F4 steps through up to 16
// candidates round the aircraft, refreshed every simulation step.

extern int32_t target_track_mode;                   // 1 while tracking
// 1 while the window swings back home after tracking ended or the target was lost.
extern int32_t recovering_from_target_track_mode;
// The tracked 3D instance, kept between activations; none once its round or drone is freed.
extern object_3d_instance* target_being_tracked;
// The target on the screen, updated while it is tracked in view 0.
extern int32_t target_x_screen, target_y_screen;

struct padlock_target {
    int32_t sector_x, sector_y;                     // coordinate >> 22
    int32_t x, y, z;                                // world units
    int32_t priority;
    int32_t kind;                                   // always 2, a mobile object
    object_3d_instance* object;
};
constexpr int32_t max_padlock_targets = 16;
extern padlock_target padlock_target_list[max_padlock_targets];
extern int32_t number_of_padlock_targets;

// Flight start: nothing tracked, nothing recovering, no candidates.
void initialise_padlock();
// Each simulation step: the candidates from the war model's air lists of the 3 x 3 sectors round
// the aircraft, at most 16, more than 20 ft above the terrain, never the player's own aircraft.
void scan_padlock_targets();
int32_t toggle_target_track_mode(int32_t key_code = 0);     // F4
int32_t select_next_padlock_target(int32_t key_code = 0);   // Ctrl+F4
// Step 7 of the cockpit scroll: the window's steps (pixels) that follow the tracked target or
// take the window home, added to the frame's deltas.
void update_padlock_tracking(int32_t* dx, int32_t* dy);
// The sight round the target and the reference panel, over the cockpit while tracking.
void draw_viewpoint_reference_graphic();
void draw_padlock_target_sight();
// The sight's range arc: a dot each 3 degrees, the range (world units) held to 10 nm (120 dots).
int32_t padlock_range_dots(double range);
const char* get_name_of_this_padlock_target();
// A round or drone whose 3D instance is about to be freed: the padlock lets go of it.
void padlock_forget_object(const object_3d_instance* object);

} // namespace skarn
