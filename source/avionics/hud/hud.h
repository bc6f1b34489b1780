// source/avionics/hud/hud.h
#pragma once
#include <cstdint>

namespace skarn {

// The head-up display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_hud_display();
void update_hud_prefs();
// The angle-of-attack indexer, 0..4: 2 on speed, below 2 too high, above 2 too low. Until the
// display computes it the flight's set-up (or a test) sets it.
extern int32_t aoa_indexer_state;
// The display's 25-tick flash, 0 or 1; the radar warning display's mode.
extern int32_t hud_flash_25_value;
extern int32_t ew_mode;

} // namespace skarn
