// source/forces.h
#pragma once
#include <cstdint>

namespace skarn {

// The enemy forces level (forces_type, source/controls.h) read as its table row. Until the
// forces table exists every level gives the values of the middle row.

// Percentage applied to an enemy drone's attention range.
int32_t get_forces_range_modifier();
// Percentages applied to drone and human firing intervals and burst sizes.
int32_t get_forces_fire_interval_modifier();
int32_t get_forces_burst_size_modifier();

} // namespace skarn
