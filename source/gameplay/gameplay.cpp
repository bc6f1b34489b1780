// source/gameplay/gameplay.cpp
#include "source/gameplay/gameplay.h"

namespace skarn {

uint8_t* dynamic_sector_lists[dynamic_sector_count];

} // namespace skarn
