// source/avionics/hud/hudland.cpp
#include "source/avionics/hud/hudland.h"

namespace skarn {

void draw_angle_of_attack_error_bracket() {}
void draw_aoa_indexer_lights() {}
void draw_ils_localizer_deviation_bar() {}
void draw_ils_glideslope_deviation_bar() {}

} // namespace skarn
