// source/drone/carrierctl.cpp
#include "source/drone/carrierctl.h"

#include "source/calllog.h"

namespace skarn {

void initialise_carrier_controller_data() { note_call("initialise_carrier_controller_data"); }

} // namespace skarn
