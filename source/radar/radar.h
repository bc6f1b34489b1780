// source/radar/radar.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t auto_radar_on;
extern int32_t auto_nctr_iff_check;
extern int32_t enemy_only_radar_display;

// The radar's flight start, its step and the weapon-selection check the avionics cycle runs.
// Stand-ins until the radar is built: each notes its call (source/calllog.h).
void initialise_radar_modes();
void update_radar_systems();
void check_weapon_selection_for_radar();

} // namespace skarn
