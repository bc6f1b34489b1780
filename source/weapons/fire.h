// source/weapons/fire.h
#pragma once
#include <cstdint>

namespace skarn {

// Set while a release was refused for overspeed.
extern int32_t weapon_launch_overspeed;
extern int32_t current_weapon;          // the player's selected weapon, 0 none
extern int32_t armed;
extern int32_t currently_armed_pod;     // -1 none
extern int32_t wait_for_space_bar_release;
// Set while a pre-programmed release of stores runs; it runs only while the pilot holds fire.
extern int32_t following_one_of_these_stupid_pre_programmed_drop_shite_thingies;
// Stand-in until the subsystem is built: notes its call (source/calllog.h).
void register_weapons_keys();

} // namespace skarn
