// source/sound/speech.h
#pragma once
#include <cstdint>

namespace skarn {

// Speech queues and random sounds: none yet.
void initialise_random_sounds();

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
// Which afterburner call may play next.
extern int32_t play_ab_on_speech, play_ab_off_speech;
void play_random_radio_sample(int32_t speaker, int32_t list, int32_t forced, int32_t channel);

} // namespace skarn
