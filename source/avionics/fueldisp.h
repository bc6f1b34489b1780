// source/avionics/fueldisp.h
#pragma once
#include <cstdint>

namespace skarn {

// The fuel and engine indicator (IFEI).
// Stand-ins until it is built: each notes its call (source/calllog.h).
extern int32_t ifei_reset_switch_pos;   // 1 while the reset switch is held: the bingo call re-arms
void initialise_fuel_display();
void draw_fuel_display();
// The indicator moved for the virtual cockpit's display and back.
void fudge_for_virtual_cockpit();
void unfudge_for_virtual_cockpit();

// The display's brightness 0-1 (0.5 at start; 0 switches it off), the bingo switch as the
// cockpit shows it (0 down, 1 centre, 2 up) and the bingo knob's steps. Until the indicator is
// built the switch stays where it was put (centred) and the steps only note their call.
extern float fuel_sys_brightness;
extern int32_t last_ifei_bingo_switch_pos;
int32_t get_ifei_bingo_switch_position();
void increase_bingo_fuel_level();
void decrease_bingo_fuel_level();

} // namespace skarn
