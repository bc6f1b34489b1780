// source/avionics/hud/hudaa.h
#pragma once
#include <cstdint>

namespace skarn {

// The HUD's air-to-air cues, drawn by draw_hud_display by the symbology mode. Until the cues
// are built each draws nothing and the gun mode is the disturbed one.

// 0 director (radar lock), 1 disturbed (no lock), 2 backup.
extern int32_t gun_mode;

void draw_hud_weapon_radar_symbology();
void draw_gun_mode_symbology();
void draw_air_to_air_hud_cues();
void draw_missile_boresight_circle();
void draw_amraam_fov_circle();
void draw_nird_circle();
void draw_relative_range_bar();
void draw_target_designator_box();
void draw_target_designator_diamond();
void draw_steering_dot();
void display_time_of_flight();
void display_target_range();
void draw_in_range_cue_text();
void draw_eegs_target_designator();
// The range to the current target in world units; 0 without one. Until the cues are built it is
// the length of the target's relative position.
int32_t calculate_target_range();
// The breakaway cross at the gun's centre; until the cues are built it only notes its call.
void draw_breakaway_cross();
// ---- The HUD's air-to-air cues -------------------------------------------------------------------
// Least form until the cues are built: the closure rate the radar page also shows.

// Knots at which the current target closes: its closing velocity along the line of sight from
// the player; 0 without a target.
int32_t calculate_closure_rate();

} // namespace skarn
