// source/avionics/mfd/ead.cpp
#include "source/avionics/mfd/ead.h"

namespace skarn {

void mfd_ead(const mfd_viewport&, int32_t) {}

} // namespace skarn
