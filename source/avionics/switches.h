// source/avionics/switches.h
#pragma once
#include <cstdint>

namespace skarn {

// The cockpit switches, drawn from their redraw queue once per frame.
// Stand-ins until they are drawn: each notes its call (source/calllog.h).
extern int32_t MPCD_DNO_Position;       // the MPCD's day/night knob: 0 day, 1 night
void update_and_draw_cockpit_switches();

} // namespace skarn
