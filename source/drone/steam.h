// source/drone/steam.h
#pragma once
#include <cstdint>

namespace skarn {

// Catapult steam and the deck accident display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern int32_t carrier_accident;
void display_carrier_accident_graphics();

} // namespace skarn
