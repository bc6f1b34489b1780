// source/avionics/mfd/checklst.h
#pragma once

namespace skarn {

// The checklist and spin-recovery pages' monitors, run every step.
// Stand-ins until the pages are built: they do nothing.
void monitor_mfd_checklist();
void monitor_mfd_spin_recovery();

} // namespace skarn
