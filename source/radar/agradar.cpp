// source/radar/agradar.cpp
#include "source/radar/agradar.h"

#include "source/calllog.h"

namespace skarn {

void increase_ag_radar_range() { note_call("increase_ag_radar_range"); }
void decrease_ag_radar_range() { note_call("decrease_ag_radar_range"); }

} // namespace skarn
