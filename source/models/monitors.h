// source/models/monitors.h
#pragma once
#include <cstdint>

namespace skarn {

// The engine display values, the talk-down driver and the assisted landing.
extern int32_t assisted_landing_stage, assisted_landing_process_complete;
void monitor_assisted_landing();
void update_carrier_landing_talkdown();
void update_mfd_values();

} // namespace skarn
