// source/radar/aaradar.cpp
#include "source/radar/aaradar.h"

#include "source/calllog.h"

namespace skarn {

void increase_aa_radar_range() { note_call("increase_aa_radar_range"); }
void decrease_aa_radar_range() { note_call("decrease_aa_radar_range"); }

} // namespace skarn
