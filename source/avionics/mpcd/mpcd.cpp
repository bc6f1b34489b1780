// source/avionics/mpcd/mpcd.cpp
#include "source/avionics/mpcd/mpcd.h"

#include "source/calllog.h"

namespace skarn {

mpcd_settings_record mpcd_settings = {20, 0, 0, 0};

void initialise_mpcd_display()
{
    note_call("initialise_mpcd_display");
    mpcd_settings.map_scale = 20;
}

void generate_mpcd_positions(int32_t) { note_call("generate_mpcd_positions"); }
void draw_mpcd_display() { note_call("draw_mpcd_display"); }

} // namespace skarn
