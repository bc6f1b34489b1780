// source/avionics/mfd/checklst.cpp
#include "source/avionics/mfd/checklst.h"

namespace skarn {

// Every step: silent, so that the call log keeps the flight's events.
void monitor_mfd_checklist() {}
void monitor_mfd_spin_recovery() {}

} // namespace skarn
