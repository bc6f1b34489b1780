// source/menus/gamethrd.h
#pragma once
#include <cstdint>

namespace skarn {

// How the flight is ending: 0 running, otherwise the first code set this flight.
extern int32_t die_flag;

// The player's start attitude, binary angles.
extern int32_t start_heading, start_pitch, start_roll;

} // namespace skarn
