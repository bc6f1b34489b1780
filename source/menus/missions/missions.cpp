// source/menus/missions/missions.cpp
#include "source/menus/missions/missions.h"

namespace skarn {

int32_t carrier_loading_flag;

} // namespace skarn
