// source/sound/speech.cpp
#include "source/sound/speech.h"

#include <cstdio>

#include "source/calllog.h"

namespace skarn {

void initialise_random_sounds() {}

int32_t last_pilot_sample = -1;

void play_pilot_sample(int32_t sample) { last_pilot_sample = sample; }

// Notes its speaker, list, forcing and channel, until the radio plays them.
void play_random_radio_sample(int32_t speaker, int32_t list, int32_t forced, int32_t channel)
{
    char values[48];
    std::snprintf(values, sizeof values, "%d %d %d %d", speaker, list, forced, channel);
    note_call("play_random_radio_sample", values);
}

int32_t last_random_pilot_row = -1, random_pilot_samples_played;

void play_random_pilot_sample(int32_t row, int32_t)
{
    last_random_pilot_row = row;
    random_pilot_samples_played++;
}

} // namespace skarn
