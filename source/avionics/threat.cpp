// source/avionics/threat.cpp
#include "source/avionics/threat.h"

namespace skarn {

uint8_t thrt_warn_lights;

} // namespace skarn
