// source/avionics/switches.cpp
#include "source/avionics/switches.h"

#include "source/calllog.h"

namespace skarn {

int32_t MPCD_DNO_Position;

void update_and_draw_cockpit_switches() { note_call("update_and_draw_cockpit_switches"); }

void redraw_all_switches() { note_call("redraw_all_switches"); }
int32_t LAUNCH_BAR_Position;
uint64_t cockpit_switches_to_redraw;

void redraw_cockpit_switch(int32_t index)
{
    if (index >= 0 && index < 48)
        cockpit_switches_to_redraw |= uint64_t{1} << index;
}

} // namespace skarn
