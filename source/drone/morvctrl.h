// source/drone/morvctrl.h
#pragma once
#include <cstdint>

namespace skarn {

// The player aircraft's controls.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void register_user_drone_keys();
void handle_wheels_touching_ground();

} // namespace skarn
