// source/drone/humans.h
#pragma once
#include <cstdint>

namespace skarn {

// Human drones.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void init_human_shared_data();

} // namespace skarn
