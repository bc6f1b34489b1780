// source/avionics/hud/hudag.cpp
#include "source/avionics/hud/hudag.h"

namespace skarn {

void draw_ag_reticle() {}
void draw_ag_pull_up_cue() {}
void draw_bomb_ccip_pipper() {}
int32_t find_steering_error_to_target() { return 0; }
void draw_azimuth_steering_line(int32_t) {}
void draw_bomb_release_cue() {}
void display_time_to_release() {}
void draw_ccil() {}
void draw_bomb_steering_line() {}
void draw_dud_bomb_cue() {}

} // namespace skarn
