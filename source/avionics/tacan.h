// source/avionics/tacan.h
#pragma once
#include <cstdint>

namespace skarn {

// The TACAN beacons. Until the beacon list is built none is ever selected.

// The selected beacon's index, -1 none.
int32_t current_selected_tacan_beacon();

} // namespace skarn
