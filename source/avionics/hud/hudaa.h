// source/avionics/hud/hudaa.h
#pragma once
#include <cstdint>

namespace skarn {

// The HUD's air-to-air cues (gun, AIM-9M, AMRAAM) and the target symbols every weapon mode
// shares: the radar-mode cues, the designator box and diamond, the missile circles, the NIRD
// circle with its range bar, the steering dot, the gun reticles, the range, closure and time of
// flight readouts and the "SHOOT" cue (also drawn for the ground gun and rockets). Everything
// is drawn in HUD units (16.16 fixed point, -16 .. +16 by -12.8 .. +12.8, y up) in hud_colour;
// draw_hud_display calls the cues in the order of its mode table.

// ---- State ------------------------------------------------------------------------------------------
// 0 director (radar lock), 1 disturbed (no lock), 2 backup (update_gun_mode never picks it).
extern int32_t gun_mode;
// The AMRAAM's "SHOOT" flashes: the range lies inside the off-boresight launch range (set by the
// range bar).
extern int32_t flashing_amraam_shoot_cue;
// The steering dot lies within 5.6 units of the NIRD circle's centre (0, 2.56).
extern int32_t steering_dot_inside_nird;

// ---- Called by draw_hud_display -----------------------------------------------------------------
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
// Knots at which the current target closes: its closing velocity along the line of sight from
// the player; 0 without a target. The radar page shows it too.
int32_t calculate_closure_rate();
void display_closure_rate(int32_t value);
void draw_in_range_cue_text();
// The EEGS designator of symbology mode 23, which nothing selects.
void draw_eegs_target_designator();

// ---- Other entry points -------------------------------------------------------------------------
// The range to the current target in world units; 0 without one.
int32_t calculate_target_range();
// Where the current weapon's round meets the current target, in HUD units.
void calculate_bullet_intercept_point(int32_t* x, int32_t* y);
// The flashing cross of a pull-out (air cues, landing and ground cues).
void draw_breakaway_cross();
// gun_mode from the lock: 0 with a designated target in single-target track, else 1 (only while
// the gun or gun pod is selected).
void update_gun_mode();
// The disturbed reticle's place: always (0, 2.64).
void calculate_disturbed_gun_reticle_position(int32_t* x, int32_t* y);
// The gun reticle at a HUD point with the range (world units) its line shows.
void draw_aa_gun_reticle(int32_t x, int32_t y, int32_t range);
// The three gun modes' symbology, by gun_mode.
void draw_gun_mode_director_symbology();
void draw_gun_mode_disturbed_symbology();
void draw_gun_mode_backup_symbology();

// ---- Offered; nothing in the system calls them ------------------------------------------------
// The target's height in feet, right-aligned at (13.6, -8.8).
void display_target_altitude();
// A bar below the point that moves with range between the launch and the maximum range, with
// the breakaway cross inside the minimum range.
void draw_in_range_cue(int32_t x, int32_t y);
void draw_mrm_boresight_circle();
// A mark on the NIRD circle turned with the range up to twice the maximum range.
void draw_unwinding_range_scale();
// The launch-range triangle on the NIRD circle at 15 degrees.
void draw_amraam_missile_range_scale();
// The last missile's seconds to the target, and the target's radar range; the AIM-9M and
// AMRAAM modes (3, 4) only: any other mode is fatal.
void display_time_to_impact();
void display_radar_range();
// A gun pipper at the point whose ring of dots unwinds with the target range, with closure and
// range readouts.
void draw_unwinding_pipper(int32_t x, int32_t y);
// A line from the gun cross towards the target point.
void draw_track_line();
// The funnel's wing bars about (0, 1.6), turned by own roll less the target's.
void draw_eegs_funnel();
void draw_eegs_target_wing_bar(int32_t roll);
// An anti-radiation target cross at the target point raised by 2.64.
void draw_arm_target();
void display_weapon_status(const char* text);
void draw_eo_laser_cursor();

} // namespace skarn
