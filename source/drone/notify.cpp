// source/drone/notify.cpp
#include "source/drone/notify.h"

#include "source/calllog.h"

namespace skarn {

void setup_drone_notify_lists() { note_call("setup_drone_notify_lists"); }

} // namespace skarn
