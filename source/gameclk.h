// source/gameclk.h
#pragma once
#include <cstdint>

namespace skarn {

// The game clock in 1/200 s; moving camera shots and trail points are timed by it.
extern int32_t game_clock_time;

} // namespace skarn
