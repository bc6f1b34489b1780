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

} // namespace skarn
