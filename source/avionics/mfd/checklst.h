// source/avionics/mfd/checklst.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"

namespace skarn {

// The checklist and spin-recovery pages' monitors, run every step.
// Stand-ins until the pages are built: they do nothing.
void monitor_mfd_checklist();
void monitor_mfd_spin_recovery();

// The engine (5), fuel (6), checklist (9) and spin-recovery (10) pages and their flight-start
// set-up; until the pages are built they draw nothing.
void mfd_eng_monitor(const mfd_viewport& viewport, int32_t side);
void mfd_fuel_sys(const mfd_viewport& viewport, int32_t side);
void mfd_checklist(const mfd_viewport& viewport, int32_t side);
void mfd_spin_recovery(const mfd_viewport& viewport, int32_t side);
void initialise_mfd_checklist();
void initialise_mfd_spin_recovery();

} // namespace skarn
