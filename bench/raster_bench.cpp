// bench/raster_bench.cpp
// The 2D rasterisers draw the cockpit displays, the head-up display and the maps every frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/graphics/block.h"
#include "library/graphics/line.h"
#include "library/graphics/screen.h"

using namespace skarn;

namespace {

// A 640 x 480 screen of the benchmark's own memory, made active.
struct bench_screen {
    std::vector<uint16_t> memory = std::vector<uint16_t>(640 * 480);
    screen_record* screen = assign_screen(640, 480, 0, memory.data());
    bench_screen() { set_active_screen(screen); }
    ~bench_screen() { destroy_screen(screen); }
};

} // namespace

// 16 lines from the centre, two in each octant, 200 pixels each.
static void bench_draw_rgb_line(benchmark::State& state)
{
    bench_screen s;
    const int32_t ends[][2] = {{199, 60}, {60, 199}, {-199, 60}, {-60, 199}, {199, -60}, {60, -199},
                               {-199, -60}, {-60, -199}, {199, 150}, {150, 199}, {-199, 150}, {-150, 199},
                               {199, -150}, {150, -199}, {-199, -150}, {-150, -199}};
    int64_t pixels = 0;
    for (auto _ : state) {
        for (auto [dx, dy] : ends)
            draw_rgb_line(0x1234, 320, 240, 320 + dx, 240 + dy);
        pixels += 16 * 200;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(bench_draw_rgb_line)->Name("draw_rgb_line all octants (pixels)");

// The same 3,200 pixels as one block of 16 lines of 200.
static void bench_fill_rgb_block_as_lines(benchmark::State& state)
{
    bench_screen s;
    int64_t pixels = 0;
    for (auto _ : state) {
        fill_rgb_block(0x1234, 16, 100, 200, 100);
        pixels += 16 * 200;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(bench_fill_rgb_block_as_lines)->Name("fill_rgb_block same pixels (pixels)");
