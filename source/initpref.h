// source/initpref.h
#pragma once
#include <cstdint>

namespace skarn {

// Start-up preferences of the front end.
extern int32_t sound_effects_enabled;   // nonzero: effects play
extern int32_t sound_effects_minimal;   // nonzero: the sample bank is read at start-up

} // namespace skarn
