// source/avionics/mpcd/mpcd.cpp
#include "source/avionics/mpcd/mpcd.h"

#include "source/calllog.h"

namespace skarn {

mpcd_settings_record mpcd_settings = {20, 0, 0, 0, 1, 0};

void initialise_mpcd_display()
{
    note_call("initialise_mpcd_display");
    mpcd_settings.map_scale = 20;
    mpcd_settings.steering_source = 1;
    mpcd_settings.csel_set = 0;
}

void generate_mpcd_positions(int32_t virtual_cockpit) { note_call("generate_mpcd_positions", virtual_cockpit ? "1" : "0"); }
void draw_mpcd_display() { note_call("draw_mpcd_display"); }

float mpcd_brightness = 0.7f, mpcd_contrast = 0.5f;

int32_t last_crs_switch_position = 1, last_hsel_switch_position = 1;

int32_t get_mpcd_crs_switch_position() { return last_crs_switch_position; }
int32_t get_mpcd_hsel_switch_position() { return last_hsel_switch_position; }
void increase_mpcd_course_heading() { note_call("increase_mpcd_course_heading"); }
void decrease_mpcd_course_heading() { note_call("decrease_mpcd_course_heading"); }
void increase_mpcd_hsel() { note_call("increase_mpcd_hsel"); }
void decrease_mpcd_hsel() { note_call("decrease_mpcd_hsel"); }

} // namespace skarn
