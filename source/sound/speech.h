// source/sound/speech.h
#pragma once

namespace skarn {

// Speech queues and random sounds: none yet.
void initialise_random_sounds();

} // namespace skarn
