// source/menus/brief/brief.cpp
#include "source/menus/brief/brief.h"

namespace skarn {

int32_t mission_planner_enabled;

} // namespace skarn
