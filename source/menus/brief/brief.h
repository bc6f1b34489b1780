// source/menus/brief/brief.h
#pragma once
#include <cstdint>

namespace skarn {

// 1: the player plans missions on the map before the briefing.
extern int32_t mission_planner_enabled;

} // namespace skarn
