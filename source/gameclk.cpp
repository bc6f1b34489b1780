// source/gameclk.cpp
#include "source/gameclk.h"

namespace skarn {

int32_t game_clock_time;

} // namespace skarn
