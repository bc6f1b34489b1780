// source/drone/humans.cpp
#include "source/drone/humans.h"

namespace skarn {

void initialise_human(drone_record*) {}
void initialise_dshk(drone_record*) {}
void initialise_stretcher(drone_record*) {}

} // namespace skarn
