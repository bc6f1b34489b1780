// source/drone/dweapons.cpp
#include "source/drone/dweapons.h"

#include "source/calllog.h"

namespace skarn {

void reinitialise_wingmen_drones() { note_call("reinitialise_wingmen_drones"); }
void init_laser_bomb_data() { note_call("init_laser_bomb_data"); }

} // namespace skarn
