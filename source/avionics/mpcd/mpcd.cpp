// source/avionics/mpcd/mpcd.cpp
#include "source/avionics/mpcd/mpcd.h"

#include "source/calllog.h"

namespace skarn {

mpcd_settings_record mpcd_settings;

void initialise_mpcd_display() { note_call("initialise_mpcd_display"); }

} // namespace skarn
