// source/drone/dying.cpp
#include "source/drone/dying.h"

#include "source/calllog.h"

namespace skarn {

void update_dying_air_drone(drone_record*) { note_call("update_dying_air_drone"); }

} // namespace skarn
