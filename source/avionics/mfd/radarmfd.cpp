// source/avionics/mfd/radarmfd.cpp
#include "source/avionics/mfd/radarmfd.h"

#include "source/calllog.h"

namespace skarn {

void initialise_radar_mfd() { note_call("initialise_radar_mfd"); }

} // namespace skarn
