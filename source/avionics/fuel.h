// source/avionics/fuel.h
#pragma once

namespace skarn {

// The fuel and engine indicator.
// Stand-ins until it is built: each notes its call (source/calllog.h).
// The indicator moved for the virtual cockpit's display and back.
void fudge_for_virtual_cockpit();
void unfudge_for_virtual_cockpit();

} // namespace skarn
