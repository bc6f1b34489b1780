// source/avionics/mfd/radarmfd.h
#pragma once

namespace skarn {

// The radar page.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void initialise_radar_mfd();

} // namespace skarn
