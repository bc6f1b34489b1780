// source/avionics/mfd/flir.cpp
#include "source/avionics/mfd/flir.h"

namespace skarn {

target_handle* get_flir_laser_target()
{
    return nullptr;
}

} // namespace skarn
