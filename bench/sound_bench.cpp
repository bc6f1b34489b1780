// bench/sound_bench.cpp
// One second of output with 16 channels playing (8-bit 8,000 Hz and 16-bit 22,050 Hz samples
// and a 44,100 Hz stereo stream, with varied pans and rates), mixed by the mixer, beside a loop
// that adds 16 ready 44,100 Hz stereo streams of the same length into a clamped output, which
// is the limit the mixer aims at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sound.h"

// Both benchmarks write 44,100 interleaved stereo frames per iteration, so their times compare
// directly. The mixer side first fills and starts its channels, which stay in place for later
// calls, while the limit side builds its own streams and shares nothing with it. Setup happens
// before the timed loops.
static constexpr int32_t second = 44100;

static void fill(platform::sound_buffer* b, uint32_t seed)
{
    int32_t n = platform::sound_buffer_bytes(b);
    uint8_t* p = platform::lock_mixer_buffer(b, 0, n);
    for (int32_t i = 0; i < n; i++) {
        // Unsigned arithmetic wraps, so a given seed yields the same noise on every run; the byte
        // comes from bits 16 to 23 because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        p[i] = static_cast<uint8_t>(seed >> 16);
    }
    platform::unlock_mixer_buffer(b, p, n);
}

static void set_up_channels()
{
    // The library may call a benchmark function several times while choosing an iteration count;
    // without this flag each call would start 16 more channels.
    static bool done_once;
    if (done_once)
        return;
    done_once = true;
    for (int32_t i = 0; i < 16; i++) {
        platform::sound_buffer* b;
        if (i == 0) {
            // Every buffer holds one second at its creation rate, here 44,100 frames of 4 bytes,
            // or 176,400 bytes.
            b = platform::create_mixer_buffer(second * 4, 44100, platform::sound_format_16_stereo, false);
        } else if (i % 2 == 1) {
            b = platform::create_mixer_buffer(8000, 8000, platform::sound_format_8_mono, false);
            platform::set_sound_buffer_rate(b, 8000 + i * 350);
        } else {
            b = platform::create_mixer_buffer(22050 * 2, 22050, platform::sound_format_16_mono, false);
            platform::set_sound_buffer_rate(b, 22050 - i * 600);
        }
        fill(b, static_cast<uint32_t>(i + 1));
        platform::set_sound_buffer_volume(b, -200 * i);
        platform::set_sound_buffer_pan(b, (i - 8) * 1100);
        platform::play_sound_buffer(b, true);
    }
}

static void mix_sixteen_channels(benchmark::State& state)
{
    set_up_channels();
    std::vector<int16_t> out(second * 2);
    for (auto _ : state) {
        platform::mix_sound(out.data(), second);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The inverted rate is seconds spent per iteration, and an iteration yields one second of
    // sound: 5 ms gives 0.005.
    state.counters["share_of_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(mix_sixteen_channels)->Unit(benchmark::kMillisecond);

static void add_sixteen_ready_streams(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> streams(16, std::vector<int16_t>(second * 2));
    uint32_t seed = 1;
    for (auto& s : streams) {
        for (int16_t& v : s) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<int16_t>(seed >> 16);
        }
    }
    std::vector<int16_t> out(second * 2);
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); i++) {
            // Sixteen samples reach at most 16 * 32,768 = 524,288 in magnitude, so 32 bits suffice
            // and clamping can wait until the end.
            int32_t sum = 0;
            for (const auto& s : streams)
                sum += s[i];
            out[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["share_of_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(add_sixteen_ready_streams)->Unit(benchmark::kMillisecond);
