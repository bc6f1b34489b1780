// source/drone/wingman.h
#pragma once
#include <cstdint>

namespace skarn {

// Wingman and AWACS commands.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void register_wingman_control_keys();

} // namespace skarn
