// source/avionics/tacan.cpp
#include "source/avionics/tacan.h"

namespace skarn {

int32_t current_selected_tacan_beacon()
{
    return -1;
}

int32_t tacan_beacon_list__selected_beacon_xpos() { return 0; }
int32_t tacan_beacon_list__selected_beacon_ypos() { return 0; }
const char* tacan_beacon_list__selected_identifier_code() { return ""; }

} // namespace skarn
