// source/sound/cache.h
#pragma once
#include <cstdint>

#include "library/sound/dsound.h"

namespace skarn {

// Sixteen device buffers keep recently played effects resident; the oldest idle one makes way.
struct sound_cache_entry {
    int32_t time;               // game clock at its creation
    int32_t effect;             // -1 empty
    sound_buffer* buffer;
    sound_3d_buffer* buffer_3d;
};

constexpr int32_t sound_cache_size = 16;
extern sound_cache_entry sound_cache[sound_cache_size];

void clear_sound_cache();

// A buffer holding the effect's bytes, with a head-relative 3D interface when positional: the
// idle entry that holds the effect already, else the first empty entry, else the oldest idle
// entry not made at this tick, refilled. Both outputs are null when every entry is busy.
void get_hw_sound_buffer(int32_t effect, int32_t length, int32_t rate, int32_t format,
                         sound_buffer** buffer, sound_3d_buffer** buffer_3d, int32_t positional);
int download_sound_buffer(int32_t effect, sound_buffer* buffer);     // 0 when the lock fails
void reinitialise_sound_cache();

// After the program regains the display: every cached buffer restored and downloaded again.
void restore_sound_cache_buffers();

} // namespace skarn
