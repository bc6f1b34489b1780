// source/avionics/mfd/agradar_page.cpp
#include "source/avionics/mfd/agradar_page.h"

#include "source/calllog.h"

namespace skarn {

void clear_gmapping_radar_buffer() { note_call("clear_gmapping_radar_buffer"); }

} // namespace skarn
