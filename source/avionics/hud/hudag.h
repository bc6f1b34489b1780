// source/avionics/hud/hudag.h
#pragma once
#include <cstdint>

namespace skarn {

// The HUD's air-to-ground cues, drawn by draw_hud_display by the symbology mode. Until the
// cues are built each draws nothing and the steering error is 0.

void draw_ag_reticle();
void draw_ag_pull_up_cue();
void draw_bomb_ccip_pipper();
// The bearing to a ground target less the heading, a binary angle.
int32_t find_steering_error_to_target();
void draw_azimuth_steering_line(int32_t error);
void draw_bomb_release_cue();
void display_time_to_release();
void draw_ccil();
void draw_bomb_steering_line();
void draw_dud_bomb_cue();

} // namespace skarn
