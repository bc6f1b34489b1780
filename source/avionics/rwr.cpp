// source/avionics/rwr.cpp
#include "source/avionics/rwr.h"

#include "source/calllog.h"

namespace skarn {

int32_t lock_warning_tones_on = 1;

void initialise_rwr() { note_call("initialise_rwr"); }
// Every step: silent, so that the call log keeps the flight's events.
void update_rwr_system() {}
void display_rwr_threats() { note_call("display_rwr_threats"); }
void display_hud_rwr_threats() { note_call("display_hud_rwr_threats"); }
int32_t toggle_lock_warning_tones_on_off(int32_t)
{
    lock_warning_tones_on ^= 1;
    return 1;
}

} // namespace skarn
