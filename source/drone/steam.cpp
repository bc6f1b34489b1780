// source/drone/steam.cpp
#include "source/drone/steam.h"

#include "source/calllog.h"

namespace skarn {

int32_t carrier_accident;

void display_carrier_accident_graphics() { note_call("display_carrier_accident_graphics"); }

} // namespace skarn
