// source/sound/speech.cpp
#include "source/sound/speech.h"

namespace skarn {

void initialise_random_sounds() {}

int32_t last_pilot_sample = -1;

void play_pilot_sample(int32_t sample) { last_pilot_sample = sample; }

void play_random_radio_sample(int32_t, int32_t, int32_t, int32_t) {}

} // namespace skarn
