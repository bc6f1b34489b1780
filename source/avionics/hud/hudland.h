// source/avionics/hud/hudland.h
#pragma once

namespace skarn {

// The HUD's landing symbology, drawn while ILS steering is on. Until it is built each draws
// nothing.

void draw_angle_of_attack_error_bracket();
void draw_aoa_indexer_lights();
void draw_ils_localizer_deviation_bar();
void draw_ils_glideslope_deviation_bar();

} // namespace skarn
