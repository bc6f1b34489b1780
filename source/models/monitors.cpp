// source/models/monitors.cpp
#include "source/models/monitors.h"

namespace skarn {

int32_t assisted_landing_stage, assisted_landing_process_complete;

// Nothing is monitored until the talk-down and the assisted landing are built.
void monitor_assisted_landing() {}
void update_carrier_landing_talkdown() {}
void update_mfd_values() {}

} // namespace skarn
