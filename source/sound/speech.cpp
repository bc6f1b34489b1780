// source/sound/speech.cpp
#include "source/sound/speech.h"

#include "source/calllog.h"

namespace skarn {

void initialise_random_sounds() {}

int32_t last_pilot_sample = -1;

void play_pilot_sample(int32_t sample) { last_pilot_sample = sample; }

void play_random_radio_sample(int32_t, int32_t, int32_t, int32_t) { note_call("play_random_radio_sample"); }

int32_t last_random_pilot_row = -1, random_pilot_samples_played;

void play_random_pilot_sample(int32_t row, int32_t)
{
    last_random_pilot_row = row;
    random_pilot_samples_played++;
}

} // namespace skarn
