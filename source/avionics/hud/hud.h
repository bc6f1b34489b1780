// source/avionics/hud/hud.h
#pragma once
#include <cstdint>

namespace skarn {

// The head-up display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_hud_display();
void update_hud_prefs();

// The angle-of-attack indexer, 0 .. 4: 2 on speed, below 2 the angle of attack too high, above
// 2 too low. Until the display computes it, it stays as set (on speed at start).
extern int32_t aoa_indexer_state;

} // namespace skarn
