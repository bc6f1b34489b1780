// source/avionics/switches.h
#pragma once
#include <cstdint>

namespace skarn {

// The cockpit switches, drawn from their redraw queue once per frame.
// Stand-ins until they are drawn: each notes its call (source/calllog.h).
extern int32_t MPCD_DNO_Position;       // the MPCD's day/night knob: 0 day, 1 night
void update_and_draw_cockpit_switches();
// The launch-bar switch, 0 up, 1 down.
extern int32_t LAUNCH_BAR_Position;
// Marks one of the 48 switches for redraw; until the cockpit pictures draw them the marks
// are kept, bit n for switch n.
void redraw_cockpit_switch(int32_t index);
extern uint64_t cockpit_switches_to_redraw;
void redraw_all_switches();

} // namespace skarn
