// source/gameloop.cpp
#include "source/gameloop.h"

namespace skarn {

int32_t game_clock_time;
double frame_time;

} // namespace skarn
