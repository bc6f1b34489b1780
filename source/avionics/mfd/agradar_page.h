// source/avionics/mfd/agradar_page.h
#pragma once
#include <cstdint>

namespace skarn {

// The air-to-ground radar page's ground-mapping picture.
// Least form until the page is built: it notes its call (source/calllog.h).
void clear_gmapping_radar_buffer();

} // namespace skarn
