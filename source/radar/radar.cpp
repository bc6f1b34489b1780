// source/radar/radar.cpp
#include "source/radar/radar.h"

#include "source/calllog.h"

namespace skarn {

int32_t auto_radar_on;
int32_t auto_nctr_iff_check;
int32_t enemy_only_radar_display;

void initialise_radar_modes() { note_call("initialise_radar_modes"); }
void update_radar_systems() { note_call("update_radar_systems"); }
void check_weapon_selection_for_radar() { note_call("check_weapon_selection_for_radar"); }

} // namespace skarn
