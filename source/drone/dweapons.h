// source/drone/dweapons.h
#pragma once
#include <cstdint>

namespace skarn {

// Drone weapons and decoys.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void reinitialise_wingmen_drones();
void init_laser_bomb_data();

} // namespace skarn
