// source/gameloop.h
#pragma once
#include <cstdint>

namespace skarn {

// The flight's clocks, advanced by the game loop each frame.
extern int32_t game_clock_time;     // ticks of 1/200 s since the loop started
extern double frame_time;           // the frame's length in seconds

} // namespace skarn
