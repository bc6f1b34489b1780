// source/drone/airdrone.cpp
#include "source/drone/airdrone.h"

#include "source/calllog.h"

namespace skarn {

// Logs each call by name and leaves the drone unread.
void update_air_drone(drone_record*) { note_call("update_air_drone"); }

} // namespace skarn
