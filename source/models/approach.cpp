// source/models/approach.cpp
#include "source/models/approach.h"

namespace skarn {

// No approach is flown until the approach guidance is built.
int32_t landing_wp_check() { return 0; }
int32_t approach_wp_check() { return 0; }
int32_t preapproach_wp_check() { return 0; }
int32_t carrier_approach_check() { return 0; }
int32_t carrier_landing_check() { return 0; }
void monitor_aborted_landing() {}

int32_t determine_approach_status() { return 0; }
} // namespace skarn
