// source/radar/radar.cpp
#include "source/radar/radar.h"

#include "source/calllog.h"

namespace skarn {

int32_t current_radar_status;
int32_t radar_on;
int32_t radar_timer;
int32_t current_radar_mode;
int32_t air_radar_active;
int32_t ground_radar_active;
int32_t auto_ecm;
int32_t old_forces_type;
int32_t radar_fault_tone_time;
int32_t radar_last_weapon;

int32_t auto_radar_on;
int32_t auto_nctr_iff_check;
int32_t enemy_only_radar_display;

void initialise_radar_modes() { note_call("initialise_radar_modes"); }
void update_radar_systems() { note_call("update_radar_systems"); }
void check_weapon_selection_for_radar() { note_call("check_weapon_selection_for_radar"); }

} // namespace skarn
