// source/avionics/comms.h
#pragma once
#include <cstdint>

namespace skarn {

// The comms panel's message line.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_comms_panel();
void update_comms_panel();

} // namespace skarn
