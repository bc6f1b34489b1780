// platform/soundmix.h
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound.h"

// The mixer's records, shared by the device (platform/sound.cpp), the mix and the positional
// maths (platform/sound3d.cpp). Everything here is read and written under sound_lock only.

namespace platform {

struct sound_3d_state {
    int32_t mode;               // sound_3d_head_relative or sound_3d_disabled
    sound_vector position;
    sound_vector velocity;
    double minimum;
    double maximum;
};

struct sound_buffer {
    bool used;
    std::shared_ptr<std::vector<uint8_t>> bytes;   // shared with duplicates
    int32_t format;
    int32_t channels;
    int32_t bits;
    int32_t block;              // bytes per frame
    int32_t frames;
    int32_t own_rate;           // the rate it was made with
    int32_t rate;
    int32_t volume;
    int32_t pan;
    bool positional;
    bool playing;
    bool looping;
    bool lost;
    uint64_t position;          // frames, 32.32 fixed point
    sound_3d_state state_3d;
    int32_t references;         // the buffer's own handle and each 3D interface
    bool locked;
    int32_t lock_offset;
    std::vector<uint8_t> lock_copy;
};

struct sound_3d_buffer {
    sound_buffer* buffer;       // null while the slot is free
};

constexpr int32_t max_sound_buffers = 256;
extern sound_buffer sound_buffers[max_sound_buffers];
extern std::mutex sound_lock;
extern sound_listener committed_listener;
extern int32_t output_rate;

// Adds frames x 2 samples of every playing buffer to the accumulators and advances the
// cursors; a buffer that is not looping stops at its end with its cursor back at 0.
void mix_buffers(float* accumulators, int32_t frames);

} // namespace platform
