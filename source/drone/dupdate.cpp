// source/drone/dupdate.cpp
#include "source/drone/dupdate.h"

#include "source/calllog.h"

namespace skarn {

void initialise_drones() { note_call("initialise_drones"); }
void update_drones() { note_call("update_drones"); }

} // namespace skarn
