// bench/images_bench.cpp
// Whole-screen fills, block copies and sprites at 800 x 600 against memset and memcpy of the
// same bytes: the menus and the cockpit redraw screens of this size from blocks every frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprite.h"

using namespace skarn;

// Times the drawing routines and, on the same kind of buffers, memset and memcpy as the yardstick.
// Each benchmark builds its own screen_800x600, whose target becomes the active screen that the
// drawing calls write to, then repeats one whole-screen operation. All report the full 960,000
// bytes for each iteration, so that their rates compare directly.
constexpr int32_t width = 800, height = 600;
constexpr size_t bytes = static_cast<size_t>(width) * height * 2;

// Owns both pixel buffers. The active screen is built on target's memory, so the object must
// outlive the drawing.
struct screen_800x600 {
    std::vector<uint16_t> target = std::vector<uint16_t>(static_cast<size_t>(width) * height);
    std::vector<uint16_t> picture = std::vector<uint16_t>(static_cast<size_t>(width) * height);
    screen_800x600()
    {
        // 800 is a multiple of 8, so the keys line up in columns at x = 3, 11, 19 and so on, 100
        // to a row.
        for (size_t i = 0; i < picture.size(); i++)   // a sprite with a key pixel in every eight
            picture[i] = i % 8 == 3 ? transparent_pixel : static_cast<uint16_t>(i * 2654435761u >> 16);
        set_active_screen(assign_screen(width, height, 0, target.data()));
    }
};

static void finish(benchmark::State& state, const screen_800x600& s)
{
    benchmark::DoNotOptimize(s.target.data());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

static void BM_fill_rgb_block(benchmark::State& state)
{
    screen_800x600 s;
    for (auto _ : state) {
        fill_rgb_block(0x1234, height, 0, width, 0);
        // Makes the compiler assume the pixels are read, so that no pass can be dropped as
        // overwritten by the next.
        benchmark::ClobberMemory();
    }
    finish(state, s);
}
BENCHMARK(BM_fill_rgb_block);

static void BM_memset(benchmark::State& state)
{
    screen_800x600 s;
    for (auto _ : state) {
        std::memset(s.target.data(), 0x12, bytes);
        benchmark::ClobberMemory();
    }
    finish(state, s);
}
BENCHMARK(BM_memset);

static void BM_set_block(benchmark::State& state)
{
    screen_800x600 s;
    for (auto _ : state) {
        // The edges go in a different order here from fill_rgb_block and set_masked_cockpit_block.
        set_block(0, height, width, 0, s.picture.data(), 0);
        benchmark::ClobberMemory();
    }
    finish(state, s);
}
BENCHMARK(BM_set_block);

static void BM_memcpy(benchmark::State& state)
{
    screen_800x600 s;
    for (auto _ : state) {
        std::memcpy(s.target.data(), s.picture.data(), bytes);
        benchmark::ClobberMemory();
    }
    finish(state, s);
}
BENCHMARK(BM_memcpy);

static void BM_draw_sprite_16(benchmark::State& state)
{
    screen_800x600 s;
    // The sprite is given the picture's own pixels, key columns included, so s must stay alive
    // while it is drawn.
    sprite_record sprite{width, height, 0, 0, s.picture.data()};
    for (auto _ : state) {
        draw_sprite_16(&sprite, 0, 0);
        benchmark::ClobberMemory();
    }
    finish(state, s);
}
BENCHMARK(BM_draw_sprite_16);

static void BM_set_masked_cockpit_block(benchmark::State& state)
{
    screen_800x600 s;
    for (auto _ : state) {
        set_masked_cockpit_block(0, height, 0, width, s.picture.data(), 0);
        benchmark::ClobberMemory();
    }
    finish(state, s);
}
BENCHMARK(BM_set_masked_cockpit_block);
