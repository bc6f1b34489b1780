// source/initpref.cpp
#include "source/initpref.h"

namespace skarn {

int32_t sound_effects_enabled = 1;
int32_t sound_effects_minimal = 2;

} // namespace skarn
