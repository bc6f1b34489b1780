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

} // namespace skarn
