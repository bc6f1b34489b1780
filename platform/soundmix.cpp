// platform/soundmix.cpp
#include "platform/soundmix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/sound3d.h"

namespace platform {

// Turns the playing buffers into interleaved 16-bit stereo, working under sound_lock in passes of
// up to 256 frames. For each pass mix_sound clears a float accumulator, lets mix_buffers add one
// buffer after another to it, and only then clamps and rounds. On the way mix_buffer reduces a
// buffer's settings to two gains and a step, and mix_run resamples the bytes with them and stores
// the new cursor for the next pass.
static constexpr int32_t block_frames = 256;    // frames mixed in one pass over the buffers
static constexpr uint64_t one = uint64_t{1} << 32;

// Full silence needs its own branch, since the formula would still give 0.00001 at -10,000. As an
// example, -2,000 gives 0.1.
static float decibel_gain(int32_t hundredths)
{
    if (hundredths <= sound_volume_silence)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

template <int Bits>
static float sample_at(const uint8_t* data, uint64_t index)
{
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned around 128, so they are centred and scaled to the 16-bit
        // range: 0 becomes -32,768 and 255 becomes 32,512.
        return static_cast<float>((int32_t{data[index]} - 128) * 256);
    } else {
        uint16_t u = static_cast<uint16_t>(data[index * 2] | data[index * 2 + 1] << 8);
        return static_cast<float>(static_cast<int16_t>(u));
    }
}

// One buffer into the accumulators: frames at the step (32.32 source frames per output frame),
// each source frame interpolated with the next one (the first again when looping).
template <int Bits, int Channels>
static void mix_run(sound_buffer& b, float* acc, int32_t frames, uint64_t step, float left, float right)
{
    const uint8_t* data = b.bytes->data();
    uint64_t n = static_cast<uint64_t>(b.frames);
    uint64_t end = n << 32;
    uint64_t pos = b.position;
    for (int32_t k = 0; k < frames; k++) {
        // Tested before each read, so a cursor left exactly at the end by one pass stops or wraps
        // at the start of the next.
        if (pos >= end) {
            if (!b.looping) {
                b.playing = false;
                pos = 0;
                break;
            }
            // The remainder keeps the fraction and copes with a step longer than the whole buffer:
            // with 100 frames, 250.5 becomes 50.5.
            pos %= end;
        }
        uint64_t i = pos >> 32;
        // The last frame of a buffer that is not looping is paired with itself, so nothing past
        // the bytes is read.
        uint64_t j = i + 1 < n ? i + 1 : b.looping ? 0 : i;
        float f = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        if constexpr (Channels == 1) {
            float s0 = sample_at<Bits>(data, i), s1 = sample_at<Bits>(data, j);
            float v = s0 + (s1 - s0) * f;
            acc[2 * k] += v * left;
            acc[2 * k + 1] += v * right;
        } else {
            float l0 = sample_at<Bits>(data, 2 * i), l1 = sample_at<Bits>(data, 2 * j);
            float r0 = sample_at<Bits>(data, 2 * i + 1), r1 = sample_at<Bits>(data, 2 * j + 1);
            acc[2 * k] += (l0 + (l1 - l0) * f) * left;
            acc[2 * k + 1] += (r0 + (r1 - r0) * f) * right;
        }
        pos += step;
    }
    if (b.playing)
        b.position = pos;
    else
        b.position = 0;
}

static void mix_buffer(sound_buffer& b, float* acc, int32_t frames)
{
    double rate = b.rate;
    float gain = decibel_gain(b.volume);
    int32_t pan = b.pan;
    if (b.positional) {
        positional_effect e = positional_sound(b.state_3d, committed_listener);
        gain *= static_cast<float>(e.gain);
        pan = e.pan;
        rate *= e.doppler;
    }
    float left = gain, right = gain;
    // Pan only ever lowers a channel: 2,000 multiplies the left by 0.1 and leaves the right alone.
    if (pan > 0)
        left *= decibel_gain(-pan);
    else if (pan < 0)
        right *= decibel_gain(pan);
    // A 22,050 Hz buffer on a 44,100 Hz device steps half a frame, 0x80000000 in 32.32.
    uint64_t step = static_cast<uint64_t>(std::llround(rate / output_rate * static_cast<double>(one)));
    switch (b.format) {
    case sound_format_8_mono:
        mix_run<8, 1>(b, acc, frames, step, left, right);
        break;
    case sound_format_16_mono:
        mix_run<16, 1>(b, acc, frames, step, left, right);
        break;
    case sound_format_8_stereo:
        mix_run<8, 2>(b, acc, frames, step, left, right);
        break;
    default:
        mix_run<16, 2>(b, acc, frames, step, left, right);
        break;
    }
}

void mix_buffers(float* acc, int32_t frames)
{
    for (sound_buffer& b : sound_buffers) {
        if (!b.used || !b.playing || b.lost)
            continue;
        // A looping buffer without frames would make mix_run divide by zero when it wraps.
        if (b.frames > 0)
            mix_buffer(b, acc, frames);
        else
            b.playing = false;      // less than one frame: over at once
    }
}

// Uses the same test as mix_buffers and must stay in step with it, or audible buffers would be
// skipped.
static bool any_playing()
{
    for (const sound_buffer& b : sound_buffers)
        if (b.used && b.playing && !b.lost)
            return true;
    return false;
}

void mix_sound(int16_t* out, int32_t frames)
{
    float acc[block_frames * 2];
    std::lock_guard<std::mutex> hold(sound_lock);
    // The device asks all the time; with nothing to mix the answer is silence, without the work.
    if (!any_playing()) {
        std::fill(out, out + static_cast<ptrdiff_t>(std::max(frames, 0)) * 2, int16_t{0});
        return;
    }
    while (frames > 0) {
        int32_t n = std::min(frames, block_frames);
        std::fill(acc, acc + n * 2, 0.0f);
        mix_buffers(acc, n);
        // Clamping waits for the full sum, so 30,000 + 10,000 - 15,000 comes out as 25,000, while
        // 60,000 is held at 32,767 instead of wrapping.
        for (int32_t i = 0; i < n * 2; i++)
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f)));
        out += n * 2;
        frames -= n;
    }
}

} // namespace platform
