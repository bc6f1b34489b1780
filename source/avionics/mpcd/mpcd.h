// source/avionics/mpcd/mpcd.h
#pragma once
#include <cstdint>

namespace skarn {

// The multi-purpose colour display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
struct mpcd_settings_record {
    int32_t map_scale;          // 20, 10, 5 or 1, stepped by the magnification keys
    int32_t ils_steering;       // 1: ILS steering on
    int32_t selected_course;    // TACAN coupling course, whole degrees
    int32_t selected_heading;   // HSEL heading, whole degrees
    int32_t steering_source;    // 0 none, 1 WYPT (the current waypoint), 2 TCN (the TACAN station)
    int32_t csel_set;           // 1 once the course was selected while not steering to TACAN
};
extern mpcd_settings_record mpcd_settings;

void initialise_mpcd_display();
// Places the display for the virtual cockpit (1) or the 2D cockpit (0).
void generate_mpcd_positions(int32_t virtual_cockpit);

void draw_mpcd_display();

// The rockers and knobs the cockpit switches show and the mouse areas work: brightness 0.7 and
// contrast 0.5 (0-1), the course and heading select rockers as last shown (0 down, 1 centre,
// 2 up) and their turns while held. Until the display is built the rockers stay where they were
// put (centred) and the turns only note their call.
extern float mpcd_brightness, mpcd_contrast;
extern int32_t last_crs_switch_position, last_hsel_switch_position;
int32_t get_mpcd_crs_switch_position();
int32_t get_mpcd_hsel_switch_position();
void increase_mpcd_course_heading();
void decrease_mpcd_course_heading();
void increase_mpcd_hsel();
void decrease_mpcd_hsel();

} // namespace skarn
