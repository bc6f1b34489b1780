// source/avionics/rwr.h
#pragma once
#include <cstdint>

namespace skarn {

// The radar warning receiver.
// Stand-ins until the receiver is built: each notes its call (source/calllog.h) but the
// update, which runs every step.
void initialise_rwr();
void update_rwr_system();
void display_rwr_threats();
// The threat symbols over the HUD, drawn by the HUD in its own window and colour.
void display_hud_rwr_threats();
// Ctrl+M: the lock warning tones on or off; until they exist only the switch is kept.
extern int32_t lock_warning_tones_on;
int32_t toggle_lock_warning_tones_on_off(int32_t key);

} // namespace skarn
