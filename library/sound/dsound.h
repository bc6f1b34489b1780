// library/sound/dsound.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t sound_installed;     // nonzero once the sound device is set up

// Nonzero when the sound device is ready; without one the game does not start.
int initialise_direct_sound();
void deinitialise_direct_sound();
void pause_all_library_sound();
void restore_sounds();

} // namespace skarn
