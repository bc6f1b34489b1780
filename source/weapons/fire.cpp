// source/weapons/fire.cpp
#include "source/weapons/fire.h"

#include "source/calllog.h"

namespace skarn {

int32_t weapon_launch_overspeed;
int32_t current_weapon;
int32_t armed;
int32_t currently_armed_pod = -1;
int32_t wait_for_space_bar_release;

void register_weapons_keys() { note_call("register_weapons_keys"); }
void notify_avionics_of_weapon_launch(weapon_round*) { note_call("notify_avionics_of_weapon_launch"); }
void notify_avionics_of_weapon_destroyed(weapon_round*) { note_call("notify_avionics_of_weapon_destroyed"); }

} // namespace skarn
