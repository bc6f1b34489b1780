// source/drone/notify.h
#pragma once
#include <cstdint>

namespace skarn {

// Drone notify lists.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void setup_drone_notify_lists();

} // namespace skarn
