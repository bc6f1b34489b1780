// platform/sound.h
#pragma once

namespace platform {

// Opens the default sound device for 16-bit samples at the rate; 1 on success. The headless
// backend opens SDL's dummy device, which always succeeds.
int open_sound_device(int rate, int channels);
void close_sound_device();

} // namespace platform
