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
};
extern mpcd_settings_record mpcd_settings;

void initialise_mpcd_display();

void generate_mpcd_positions(int32_t mode);
void draw_mpcd_display();

} // namespace skarn
