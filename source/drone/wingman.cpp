// source/drone/wingman.cpp
#include "source/drone/wingman.h"

#include "source/calllog.h"

namespace skarn {

void register_wingman_control_keys() { note_call("register_wingman_control_keys"); }

} // namespace skarn
