// source/avionics/tacan.cpp
#include "source/avionics/tacan.h"

namespace skarn {

int32_t current_selected_tacan_beacon()
{
    return -1;
}

} // namespace skarn
