// source/avionics/hud/hudag.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

// The HUD's air-to-ground cues: the reticle of the gun, rocket and bombing modes, the pull-up
// cue, the bomb CCIP pipper with its fall line, the automatic bombing's azimuth line, release cue
// and time to release (which releases the bomb itself), and the CCIL of the gun modes nothing
// selects. HUD units as the rest of the HUD; draw_hud_display calls the cues by its mode table.

// ---- State ------------------------------------------------------------------------------------------
// 1 after the HUD released a bomb automatically; cleared once more than a second is left to the
// next release.
extern int32_t have_we_recently_fired_something_off_fudge_variable;

// ---- Called by draw_hud_display -----------------------------------------------------------------
void draw_ag_reticle();
void draw_ag_pull_up_cue();
void draw_bomb_ccip_pipper();
// The bearing to a ground target less the heading, a binary angle; 0 for any other target.
int32_t find_steering_error_to_target();
void draw_azimuth_steering_line(int32_t error);
void draw_bomb_release_cue();
// The seconds to release; below 0.01 s the HUD releases the bomb (fire_weapon(0)) once.
void display_time_to_release();
// The continuously computed gun impact line of symbology modes 24 and 25.
void draw_ccil();
void draw_bomb_steering_line();
void draw_dud_bomb_cue();

// ---- Also used ----------------------------------------------------------------------------------
// Where the gun or rocket rounds strike along the nose, in HUD units; (0, -12.8) when they
// cannot be placed (no offset, or no airspeed).
void calculate_rocket_or_gun_ccip_pipper_position(int32_t* x, int32_t* y);
// The range (world units) at which the rounds meet the terrain along the flight path:
// 5,888,000 (23,000 ft) when farther.
int32_t calculate_rocket_or_gun_ccip_range();
// The bomb's impact point on the HUD; (0, -12.8) when it lies under the aircraft.
void calculate_bomb_ccip_impact_point(int32_t* x, int32_t* y);

// ---- Offered; nothing in the system calls them ------------------------------------------------
// A bar below the marker by the height over the terrain two seconds ahead.
void draw_pull_up_anticipation_cue();
// The older combined CCIP cue: the target range, the pipper's circle and bracket and the time
// to impact "%d:%02d", or "---:--" without a solution.
void draw_ccip_pipper_and_bomb_or_missile_ccip_cobblers();
// "%02d:%02d" of the loft's pull-up time, "--:--" when there is none.
void display_time_to_loft_release();

} // namespace skarn
