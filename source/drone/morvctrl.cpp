// source/drone/morvctrl.cpp
#include "source/drone/morvctrl.h"

#include "source/calllog.h"

namespace skarn {

void register_user_drone_keys() { note_call("register_user_drone_keys"); }
void handle_wheels_touching_ground() { note_call("handle_wheels_touching_ground"); }

} // namespace skarn
