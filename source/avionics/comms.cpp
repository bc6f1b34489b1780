// source/avionics/comms.cpp
#include "source/avionics/comms.h"

#include "source/calllog.h"

namespace skarn {

void initialise_comms_panel() { note_call("initialise_comms_panel"); }
void update_comms_panel() { note_call("update_comms_panel"); }

} // namespace skarn
