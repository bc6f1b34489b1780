// source/models/approach.h
#pragma once
#include <cstdint>

namespace skarn {

// Approach guidance and the carrier's marshal stack.
int32_t carrier_approach_check();
int32_t carrier_landing_check();
void monitor_aborted_landing();

} // namespace skarn
