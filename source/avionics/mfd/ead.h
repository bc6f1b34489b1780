// source/avionics/mfd/ead.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"

namespace skarn {

// The attitude display page (14); until it is built it draws nothing.
void mfd_ead(const mfd_viewport& viewport, int32_t side);

} // namespace skarn
