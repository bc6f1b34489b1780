// source/avionics/fueldisp.h
#pragma once
#include <cstdint>

namespace skarn {

// The fuel and engine indicator (IFEI).
// Stand-ins until it is built: each notes its call (source/calllog.h).
extern int32_t ifei_reset_switch_pos;   // 1 while the reset switch is held: the bingo call re-arms
void initialise_fuel_display();
void draw_fuel_display();

} // namespace skarn
