// source/sound/speech.h
#pragma once
#include <cstdint>

namespace skarn {

// Speech queues and random sounds: none yet.
void initialise_random_sounds();

// Pilot-voice sample n when the speech channel is free: nothing plays yet; the last asked for
// is kept.
void play_pilot_sample(int32_t sample);
extern int32_t last_pilot_sample;
// A random sample of a row of the pilot-voice table: nothing plays yet; the last row asked for
// and the count of calls are kept.
void play_random_pilot_sample(int32_t row, int32_t channel);
extern int32_t last_random_pilot_row, random_pilot_samples_played;
// Keeps the pilot's breathing stressed for the ticks from now: nothing is heard yet; the last
// ticks asked for are kept.
void set_pilot_stressed(int32_t ticks);
extern int32_t last_pilot_stressed_ticks;

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
// A random sample of a radio list spoken by the speaker (a call-sign sample, -1 any); nothing is
// played until the radio lists exist.
void play_random_radio_sample(int32_t speaker, int32_t list, int32_t forced, int32_t channel);
// A radio call: the click before, the sample and the click after (-1 none) on a radio channel;
// unless forced a sample waits out its own repeat interval. Nothing is heard yet: each call is
// noted with its sample and channel.
void play_radio_sample(int32_t before, int32_t sample, int32_t after, int32_t forced, int32_t channel);
// A sentence of samples, on a radio channel or with -1 in the pilot's voice; noted as
// "play_sample_list" with the channel and the samples.
void play_sample_list(const int32_t* list, int32_t count, int32_t channel);

} // namespace skarn
