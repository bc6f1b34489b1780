// source/avionics/gforce.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- G-force and oxygen ------------------------------------------------------------------------
// Three slow faders turn the pilot's load and the cabin air into the black and red full-screen
// overlays (lib_black_out, lib_red_out of library/fx/overlay.h). A g black-out beyond half
// strength takes control away for ten seconds at a time. Fractions are floats, times game-clock
// ticks of 1/200 s.

extern int32_t g_force_effects_on;      // nonzero: the g faders run
extern float g_force_blackout_val;      // built up by positive g; settles near 0.33 (g - 5)
extern float g_force_redout_val;        // built up by negative g, 0 .. 0.95
extern float pressure_blackout_val;     // lack of oxygen above 12,000 ft, 0 .. 1.6
extern float pressure_blackout_rate;    // the oxygen fader's step of the frame, never negative
extern float blackout_val;              // pressure_blackout_val + g_force_blackout_val
extern int32_t pressure_fail_time;      // when the oxygen fails after a cabin pressure loss
extern int32_t pressure_failure_noted;  // the loss has been seen and its time drawn
extern int32_t lost_control_due_to_gforce;
extern int32_t regain_control_time;     // 0 while control is not lost

// Flight start and network respawn: the faders to 0; in a deathmatch the g effects are on, in
// every other flow they follow the "Gforce Effect" preference read at program start.
void init_gforce_faders();
void deinit_gforce_faders();
// Each drawn frame of a running flight, before the displays and the view are drawn.
void update_g_force_effects();
int32_t have_i_lost_control_due_to_gforce();
int32_t toggle_g_force_effects(int32_t key = 0);
// 1 when the overlays apply to the current view (view_mode, camera_drone).
int32_t is_viewmode_affected_by_gforce_effects();
// Every frame, running or paused, after the night-vision picture: the black overlay, else the red.
void draw_gforce_effects();
// Store the level held to 0 .. 1 into lib_black_out, lib_red_out.
void blackout(float level);
void redout(float level);

// ---- Night vision ------------------------------------------------------------------------------

extern int32_t night_vision;            // the goggles are on

// Flight start, just before the first frame, and network respawn: the goggles by the light
// level and the kind of game.
void reset_night_vision();
// Key N. With the PNVS failed it posts "PNVS FAIL" and leaves the goggles as they are.
int32_t toggle_night_vision(int32_t key = 0);
void switch_night_vision_to(int32_t on);
// Every frame, running or paused: a failed PNVS turns the goggles off; the green picture.
void draw_night_vision_effect();
int32_t is_viewmode_affected_by_night_vision(int32_t view);

} // namespace skarn
