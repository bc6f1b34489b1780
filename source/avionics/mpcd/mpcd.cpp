// source/avionics/mpcd/mpcd.cpp
#include "source/avionics/mpcd/mpcd.h"

#include "source/calllog.h"

namespace skarn {

mpcd_settings_record mpcd_settings;

void initialise_mpcd_display() { note_call("initialise_mpcd_display"); }
void generate_mpcd_positions(int32_t virtual_cockpit) { note_call("generate_mpcd_positions", virtual_cockpit ? "1" : "0"); }

} // namespace skarn
