// source/drone/morv.cpp
#include "source/drone/morv.h"

#include "source/calllog.h"

namespace skarn {

void setup_morv_drone() { note_call("setup_morv_drone"); }

void construct_skarn_drone(drone_record*) { note_call("construct_skarn_drone"); }

} // namespace skarn
