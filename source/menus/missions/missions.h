// source/menus/missions/missions.h
#pragma once
#include <cstdint>

namespace skarn {

// A point of the player's track for the debriefing: not kept until the mission log exists.
void record_player_position(int32_t x, int32_t y);

} // namespace skarn
