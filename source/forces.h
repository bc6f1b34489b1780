// source/forces.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The enemy forces level -------------------------------------------------------------------
// The player's difficulty setting for the opposition, forces_type (source/controls.h), as a row
// of forces_info. A level outside 0-11 (the multiplayer and countermeasures code set the global
// too) reads the nearest row.

struct forces_row {
    int32_t base_acquire_time;          // ticks before a new target may be attacked
    int32_t damage_modifier;            // percentages
    int32_t range_modifier;
    int32_t decoy_interval_modifier;
    int32_t fire_interval_modifier;
    int32_t burst_size_modifier;
    int32_t decoy_modifier;
};

extern const forces_row forces_info[12];

// The current level, limited to 0-11.
int32_t get_forces_level();

int32_t get_forces_base_acquire_time();
// The damage of an enemy round, scaled by it / 100.
int32_t get_forces_damage_modifier();
// Percentage applied to an enemy drone's attention range.
int32_t get_forces_range_modifier();
// Percentages applied to drone and human firing intervals and burst sizes.
int32_t get_forces_fire_interval_modifier();
int32_t get_forces_burst_size_modifier();
// Nothing in the flight asks for these two.
int32_t get_forces_decoy_interval_modifier();
int32_t get_forces_decoy_modifier();

} // namespace skarn
