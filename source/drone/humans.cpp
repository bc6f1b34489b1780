// source/drone/humans.cpp
#include "source/drone/humans.h"
#include "source/calllog.h"

namespace skarn {

void initialise_human(drone_record*) {}
void initialise_dshk(drone_record*) {}
void initialise_stretcher(drone_record*) {}

void init_human_shared_data() { note_call("init_human_shared_data"); }

} // namespace skarn
