// source/avionics/hud/hudland.h
#pragma once
#include <cstdint>

namespace skarn {

// The HUD's landing symbology, drawn while ILS steering is on, around the flight path marker:
// the AoA error bracket, the AoA indexer lamps of the cockpit and the ILS deviation bars.

// The indexer's three lamps (green, amber, red) as last driven, and the brightness applied.
struct aoa_indexer_lamps {
    int32_t green, amber, red;
};
extern aoa_indexer_lamps aoa_indexer_lamp_state;
extern int32_t aoa_indexer_lamp_brightness;

// The AoA band of the indexer, 0..4 (aoa_indexer_state, source/avionics/hud/hud.h): above 9.3
// degrees 0, above 8.8 1, above 7.4 on speed (2), above 6.9 3, above 0 4; 0 or less keeps it.
int32_t aoa_indexer_band(int32_t aoa, int32_t previous);

void draw_angle_of_attack_error_bracket();
void draw_aoa_indexer_lights();
void draw_ils_localizer_deviation_bar();
void draw_ils_glideslope_deviation_bar();

// Offered, called by nothing: a climb-rate scale at (9.6, 1.6), 6.4 units for 2,000 ft a
// minute, with its pointer.
void draw_vertical_velocity_scale();
// Offered, called by nothing: the 2.5-degree glide path as a climb rung labelled "2.5" on the
// current heading, tilted with the roll, shown while the pitch lies within 10 degrees of the
// horizon (an approach's nose-up attitude included).
void draw_set_glideslope_indicator();
// Offered, called by nothing: on the localiser's intercept (ILS stage 1) a circle of radius 0.48
// off the flight path marker commanding a 9-degree cut towards the centre line, the error held
// to 9 degrees for 3.84 units and turned about (0, 2.64) with the roll.
void draw_ils_command_steering();
// The command circle's offset across, in degrees (+-9), for a course, heading and localiser side.
double ils_command_steering_error(uint32_t course, uint32_t heading, int32_t side);

} // namespace skarn
