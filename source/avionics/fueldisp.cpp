// source/avionics/fueldisp.cpp
#include "source/avionics/fueldisp.h"

#include "source/calllog.h"

namespace skarn {

int32_t ifei_reset_switch_pos;

void initialise_fuel_display() { note_call("initialise_fuel_display"); }
void draw_fuel_display() { note_call("draw_fuel_display"); }
void fudge_for_virtual_cockpit() { note_call("fudge_for_virtual_cockpit"); }
void unfudge_for_virtual_cockpit() { note_call("unfudge_for_virtual_cockpit"); }

float fuel_sys_brightness = 0.5f;

int32_t last_ifei_bingo_switch_pos = 1;

int32_t get_ifei_bingo_switch_position() { return last_ifei_bingo_switch_pos; }
void increase_bingo_fuel_level() { note_call("increase_bingo_fuel_level"); }
void decrease_bingo_fuel_level() { note_call("decrease_bingo_fuel_level"); }

} // namespace skarn
