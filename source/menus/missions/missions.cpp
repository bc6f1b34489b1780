// source/menus/missions/missions.cpp
#include "source/menus/missions/missions.h"

namespace skarn {

void record_player_position(int32_t, int32_t) {}

} // namespace skarn
