// source/avionics/mfd/radarmfd.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfddraw.h"

namespace skarn {

// ---- The radar page (page 2) --------------------------------------------------------------------
// The frame every radar mode shares: readouts round the edge in the frame window (the -16..+16
// window over the whole display), the symbology of the air page (modes 0-6) or the ground page
// (the rest) in the same window over the inner area, the power status block.

// The inner symbology area: the viewport shrunk on every side by [20 x cockpit_multiplier].
mfd_viewport radar_symbology_area(const mfd_viewport& viewport);

// Flight start: the air page, then the ground page.
void initialise_radar_mfd();
void mfd_radar(const mfd_viewport& viewport, int32_t side);

// Readouts, each at its own place of the current window.
void draw_mfd_radar_airspeed();
void draw_mfd_radar_mach();
// Radar or barometric altitude with its " R" or blinking " B" suffix, the text starting at
// (x, y); draw_mfd_altitude places it at the frame's altitude readout.
void draw_mfd_altitude_at(int32_t x, int32_t y);
void draw_mfd_altitude();
void draw_mfd_radar_heading();
// -1 leaves that end unprinted.
void draw_mfd_radar_range(int32_t near_end, int32_t far_end);
void draw_antenna_elevation_scale();
// The beam's world elevation (signed binary angle) as a "<" on the symbology window's left edge;
// held at +-60 degrees, where it blinks.
void draw_antenna_elevation_symbol(int32_t elevation);
void display_current_radar_mode();
void draw_azimuth_selection(float width_degrees);
void draw_elevation_bar_scan_readout(int32_t bars);
void draw_mfd_radar_status();
void draw_mfd_maltese_cross();
void draw_mfd_radar_not_ready_cross();
// The small attitude horizon; nothing at declutter 1 or more.
void draw_mfd_radar_horizon(int32_t declutter);
// For the attitude display page.
void display_mfd_vertical_velocity_value();

// Where the frame puts the altitude: the value in feet rounded to tens and the suffix shown
// (0 none, 'R' radar, 'B' barometric forced by the 5,000 ft rule while radar is selected).
struct mfd_altitude_reading {
    int32_t feet;
    int32_t suffix;
};
mfd_altitude_reading get_mfd_altitude_reading();
// The horizon bar's centre (16.16, symbology window) for the pitch, and whether the pitch was
// held at the 6-degree limit.
int32_t mfd_radar_horizon_bar_y(int32_t pitch, int32_t* limited);
// The green ramp level (1-16) a contact aged f of its aging time gets.
int32_t radar_target_colour_level(float fraction);

// Contact colours by age: green, and the yellow one (a fixed green under night vision).
int32_t get_colour_for_radar_target(float fraction);
int32_t get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(float fraction);

} // namespace skarn
