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
// Stand-in until the subsystem is built: notes its call (source/calllog.h).
void register_weapons_keys();

struct weapon_round;
// The displays told of a round the player launched and of one that ended (the SLAM and Maverick
// pages). Stand-ins until the pages are built: each notes its call.
void notify_avionics_of_weapon_launch(weapon_round* round);
void notify_avionics_of_weapon_destroyed(weapon_round* round);

} // namespace skarn
