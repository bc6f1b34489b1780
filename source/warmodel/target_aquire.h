// source/warmodel/target_aquire.h
#pragma once
#include <cstdint>

namespace skarn {

// Drone target acquisition.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void init_atarget_designate_time();

} // namespace skarn
