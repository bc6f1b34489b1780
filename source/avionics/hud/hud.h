// source/avionics/hud/hud.h
#pragma once
#include <cstdint>

namespace skarn {

// The head-up display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_hud_display();
void update_hud_prefs();

} // namespace skarn
