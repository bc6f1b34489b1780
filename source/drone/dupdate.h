// source/drone/dupdate.h
#pragma once
#include <cstdint>

namespace skarn {

// Drone update and movement dispatch.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_drones();
void update_drones();

} // namespace skarn
