// source/sound/speech.cpp
#include "source/sound/speech.h"

#include <cstdio>

#include "source/calllog.h"

namespace skarn {

// Takes requests for pilot and radio speech and plays none of them. Single pilot requests are kept
// in globals to be read back, while radio calls and sample lists go to the call log as numbers.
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

void play_radio_sample(int32_t before, int32_t sample, int32_t after, int32_t forced, int32_t channel)
{
    // Five values, four spaces and the closing null need at most 60 bytes.
    char values[64];
    std::snprintf(values, sizeof values, "%d %d %d %d %d", before, sample, after, forced, channel);
    note_call("play_radio_sample", values);
}

void play_sample_list(const int32_t* list, int32_t count, int32_t channel)
{
    char values[call_log_entry_size];
    int32_t n = std::snprintf(values, sizeof values, "%d:", channel);
    // snprintf returns the length it wanted, so n can pass the end of the buffer; the tests on n
    // then stop the loop before it is used as an offset, and a long list is cut short. Samples 4
    // and 7 on channel 2 give "2: 4 7", and a null list gives "2:".
    for (int32_t i = 0; list && i < count && n > 0 && n < static_cast<int32_t>(sizeof values); i++)
        n += std::snprintf(values + n, sizeof values - static_cast<size_t>(n), " %d", list[i]);
    note_call("play_sample_list", values);
}

int32_t last_random_pilot_row = -1, random_pilot_samples_played;

void play_random_pilot_sample(int32_t row, int32_t)
{
    last_random_pilot_row = row;
    random_pilot_samples_played++;
}

int32_t last_pilot_stressed_ticks;

void set_pilot_stressed(int32_t ticks) { last_pilot_stressed_ticks = ticks; }

} // namespace skarn
