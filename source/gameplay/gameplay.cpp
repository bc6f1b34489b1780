// source/gameplay/gameplay.cpp
#include "source/gameplay/gameplay.h"

namespace skarn {

uint8_t* dynamic_sector_lists[dynamic_sector_count];

void remove_all_gameplay_destroyed() {}

} // namespace skarn
