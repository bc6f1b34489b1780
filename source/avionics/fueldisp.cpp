// source/avionics/fueldisp.cpp
#include "source/avionics/fueldisp.h"

#include "source/calllog.h"

namespace skarn {

int32_t ifei_reset_switch_pos;

void initialise_fuel_display() { note_call("initialise_fuel_display"); }
void draw_fuel_display() { note_call("draw_fuel_display"); }

} // namespace skarn
