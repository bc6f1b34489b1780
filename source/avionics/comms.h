// source/avionics/comms.h
#pragma once
#include <cstdint>

namespace skarn {

// The comms panel's message line.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_comms_panel();
void update_comms_panel();

// The comms panel's status line: a message of a priority shown for a life in ticks. Until the
// panel draws, the last message given is kept and each is noted with its text.
void add_comms_panel_message(const char* text, int32_t priority, int32_t life);
extern const char* last_comms_panel_message;
extern int32_t last_comms_panel_priority, last_comms_panel_life, comms_panel_messages;

} // namespace skarn
