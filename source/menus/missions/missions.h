// source/menus/missions/missions.h
#pragma once
#include <cstdint>

namespace skarn {

// 1 while a mission with a carrier deck is being loaded.
extern int32_t carrier_loading_flag;

} // namespace skarn
