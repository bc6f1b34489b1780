// tests/support/sound_setup.h
// The sound device opened and paused, so that a test steps the mixer itself.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound.h"

struct paused_sound_device {
    paused_sound_device()
    {
        platform::open_sound_device(44100, 2);
        platform::pause_sound_device(true);
    }
    ~paused_sound_device() { platform::close_sound_device(); }
};

// The next frames of the mix, interleaved left and right.
inline std::vector<int16_t> mix_frames(int32_t frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platform::mix_sound(out.data(), frames);
    return out;
}

// Fills the buffer's bytes with the byte.
inline void fill_sound_buffer(platform::sound_buffer* b, uint8_t value)
{
    int32_t n = platform::sound_buffer_bytes(b);
    uint8_t* p = platform::lock_mixer_buffer(b, 0, n);
    for (int32_t i = 0; i < n; i++)
        p[i] = value;
    platform::unlock_mixer_buffer(b, p, n);
}

// Fills a 16-bit buffer with the sample (both channels of a stereo buffer, unless right_too
// is false: then the right channel is 0).
inline void fill_sound_buffer_16(platform::sound_buffer* b, int16_t sample, bool stereo = false,
                                 bool right_too = true)
{
    int32_t n = platform::sound_buffer_bytes(b);
    uint8_t* p = platform::lock_mixer_buffer(b, 0, n);
    for (int32_t i = 0; i + 1 < n; i += 2) {
        bool right = stereo && (i / 2) % 2 == 1;
        int16_t v = right && !right_too ? 0 : sample;
        p[i] = static_cast<uint8_t>(v & 0xFF);
        p[i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    platform::unlock_mixer_buffer(b, p, n);
}
