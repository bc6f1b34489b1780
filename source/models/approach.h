// source/models/approach.h
#pragma once
#include <cstdint>

namespace skarn {

// Approach guidance and the carrier's marshal stack.
// Predicates on the type of the player drone's current waypoint.
int32_t landing_wp_check();
int32_t approach_wp_check();
int32_t preapproach_wp_check();
int32_t carrier_approach_check();
int32_t carrier_landing_check();
void monitor_aborted_landing();
// 1 once the approach is established.
int32_t determine_approach_status();

} // namespace skarn
