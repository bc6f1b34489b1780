// source/avionics/fuel.cpp
#include "source/avionics/fuel.h"

#include "source/calllog.h"

namespace skarn {

// Both functions just pass their own names to note_call; neither computes or stores a layout.
void fudge_for_virtual_cockpit() { note_call("fudge_for_virtual_cockpit"); }
void unfudge_for_virtual_cockpit() { note_call("unfudge_for_virtual_cockpit"); }

} // namespace skarn
