// source/avionics/mfd/checklst.cpp
#include "source/avionics/mfd/checklst.h"

namespace skarn {

// Every step: silent, so that the call log keeps the flight's events.
void monitor_mfd_checklist() {}
void monitor_mfd_spin_recovery() {}

void mfd_eng_monitor(const mfd_viewport&, int32_t) {}
void mfd_fuel_sys(const mfd_viewport&, int32_t) {}
void mfd_checklist(const mfd_viewport&, int32_t) {}
void mfd_spin_recovery(const mfd_viewport&, int32_t) {}
void initialise_mfd_checklist() {}
void initialise_mfd_spin_recovery() {}

} // namespace skarn
