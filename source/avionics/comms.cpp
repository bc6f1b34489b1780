// source/avionics/comms.cpp
#include "source/avionics/comms.h"

#include "source/calllog.h"

namespace skarn {

void initialise_comms_panel() { note_call("initialise_comms_panel"); }
void update_comms_panel() { note_call("update_comms_panel"); }

const char* last_comms_panel_message;
int32_t last_comms_panel_priority, last_comms_panel_life, comms_panel_messages;

void add_comms_panel_message(const char* text, int32_t priority, int32_t life)
{
    last_comms_panel_message = text;
    last_comms_panel_priority = priority;
    last_comms_panel_life = life;
    comms_panel_messages++;
    note_call("add_comms_panel_message", text);
}

} // namespace skarn
