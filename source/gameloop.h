// source/gameloop.h
#pragma once
#include <cstdint>

#include "library/system/timer.h"   // game_clock_time

namespace skarn {

// The frame's length, advanced by the game loop each frame with game_clock_time.
extern double frame_time;           // the frame's length in seconds

} // namespace skarn
