// source/avionics/tacan.h
#pragma once
#include <cstdint>

namespace skarn {

// The TACAN beacons. Until the beacon list is built none is ever selected.

// The selected beacon's index, -1 none.
int32_t current_selected_tacan_beacon();
// The selected beacon's world position and identifier text.
int32_t tacan_beacon_list__selected_beacon_xpos();
int32_t tacan_beacon_list__selected_beacon_ypos();
const char* tacan_beacon_list__selected_identifier_code();

} // namespace skarn
