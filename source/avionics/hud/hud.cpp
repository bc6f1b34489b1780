// source/avionics/hud/hud.cpp
#include "source/avionics/hud/hud.h"

#include "source/calllog.h"

namespace skarn {

int32_t aoa_indexer_state = 2;

void initialise_hud_display() { note_call("initialise_hud_display"); }
void update_hud_prefs() { note_call("update_hud_prefs"); }

} // namespace skarn
