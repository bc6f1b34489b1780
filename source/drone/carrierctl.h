// source/drone/carrierctl.h
#pragma once
#include <cstdint>

namespace skarn {

// Carrier deck control.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_carrier_controller_data();

} // namespace skarn
