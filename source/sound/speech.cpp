// source/sound/speech.cpp
#include "source/sound/speech.h"

namespace skarn {

void initialise_random_sounds() {}

void play_random_radio_sample(int32_t, int32_t, int32_t, int32_t) {}

} // namespace skarn
