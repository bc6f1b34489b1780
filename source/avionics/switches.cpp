// source/avionics/switches.cpp
#include "source/avionics/switches.h"

#include "source/calllog.h"

namespace skarn {

int32_t MPCD_DNO_Position;

void update_and_draw_cockpit_switches() { note_call("update_and_draw_cockpit_switches"); }

} // namespace skarn
