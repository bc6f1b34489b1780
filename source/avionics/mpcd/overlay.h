// source/avionics/mpcd/overlay.h
#pragma once
#include <cstdint>

namespace skarn {

// The moving map's overlays: the compass rose with the TACAN, waypoint and target pointers, the
// lubber line and the heading bug, the aircraft symbol with its speeds, the TACAN, waypoint,
// CSEL and HSEL texts and the current waypoint's letter; or instead the navigation data page.
// Drawn by draw_mpcd_display in the overlay viewport: pixels from the display centre, y up.
void draw_mpcd_overlays();

// ---- The numbers of the texts --------------------------------------------------------------------
// A distance (world units) in whole nautical miles and the tenths digit.
struct mpcd_distance {
    int32_t whole, tenths;
};
mpcd_distance mpcd_distance_parts(int32_t distance);
// Seconds to go over a distance at the ground speed; 0 below 1 knot.
int32_t mpcd_time_to_go(int32_t distance);
// The selected TACAN station from the aircraft: its distance and its bearing off the heading,
// whole degrees 0-359.
struct mpcd_tacan_fix {
    int32_t distance;
    int32_t bearing;
};
mpcd_tacan_fix mpcd_tacan_data();
// The bearing to the current waypoint off the heading, 0-359.
int32_t mpcd_waypoint_bearing();

// The navigation data page's nine lines (line 5 empty; none at all with steering source 0, then
// the count is 0). Returns the number of lines.
constexpr int32_t mpcd_nav_page_lines = 9;
constexpr int32_t mpcd_nav_line_size = 40;
int32_t compose_detailed_nav_data(char lines[mpcd_nav_page_lines][mpcd_nav_line_size]);

} // namespace skarn
