// bench/raster_bench.cpp
// The 2D rasterisers draw the cockpit displays, the head-up display and the maps every frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "library/graphics/block.h"
#include "library/graphics/line.h"
#include "library/graphics/scan.h"
#include "library/graphics/screen.h"
#include "library/graphics/span.h"
#include "library/graphics/texspan.h"

using namespace skarn;

namespace {

// A 640 x 480 screen of the benchmark's own memory, made active.
struct bench_screen {
    // The memory comes before the screen because members are initialised in this order and the
    // screen takes its address; the destructor drops the screen while the memory still exists.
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
    // The longer side of each offset is 199, so a line covers 200 pixels with both ends. From
    // (320, 240) the lines reach x 121 to 519 and y 41 to 439, inside the screen.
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

// ---- Span fillers: 400 lines of 600 pixels from the scan-line table ----------------------------

static void set_spans()
{
    scan_y_min = 40;
    scan_y_max = 439;
    for (int32_t y = scan_y_min; y <= scan_y_max; y++) {
        lhs_scan_x_crt[y] = 20;
        rhs_scan_x_crt[y] = 619;
        lhs_scan_intensity[y] = 0;
        // Intensity and zcoord carry 23 fraction bits. 255 << 23 still fits a signed 32-bit value;
        // 256 << 23 would not.
        rhs_scan_intensity[y] = 255 << 23;
        lhs_scan_zcoord[y] = 0;
        rhs_scan_zcoord[y] = 15 << 23;
        lhs_scan_x_texture[y] = 0;
        rhs_scan_x_texture[y] = 255 << 16;
        lhs_scan_y_texture[y] = (y - 40) << 15;
        rhs_scan_y_texture[y] = (y - 40) << 15;
    }
}

constexpr int64_t span_pixels = 400 * 600;

static void bench_memset_spans(benchmark::State& state)
{
    bench_screen s;
    for (auto _ : state) {
        // The same rectangle as set_spans gives, written without reading the scan-line table: a
        // plain fill for the fillers' rates to be compared with.
        for (int32_t y = 40; y < 440; y++)
            std::memset(screen_line_start[y] + 20, 0x12, 600 * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * span_pixels);
}
BENCHMARK(bench_memset_spans)->Name("memset same bytes (pixels)");

static void bench_draw_rgb_scan_lines(benchmark::State& state)
{
    bench_screen s;
    set_spans();
    for (auto _ : state) {
        draw_rgb_scan_lines(0x1234);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * span_pixels);
}
BENCHMARK(bench_draw_rgb_scan_lines)->Name("draw_rgb_scan_lines (pixels)");

static void bench_gouraud_spans(benchmark::State& state, void (*fill)())
{
    bench_screen s;
    // 16 rows of 256 entries match the spans, whose zcoord runs to 15 and intensity to 255.
    std::vector<uint16_t> palette(256 * 16, 0x4321);
    map_palette = palette.data();
    set_spans();
    for (auto _ : state) {
        fill();
        benchmark::ClobberMemory();
    }
    // The palette is a local vector, so the global pointer is cleared before it goes.
    map_palette = nullptr;
    state.SetItemsProcessed(state.iterations() * span_pixels);
}

static void bench_draw_gouraud_shaded_scan_lines(benchmark::State& state)
{
    bench_gouraud_spans(state, draw_gouraud_shaded_scan_lines);
}
BENCHMARK(bench_draw_gouraud_shaded_scan_lines)->Name("draw_gouraud_shaded_scan_lines (pixels)");

// The terrain map's filler, four pixels a turn, on the same spans.
static void bench_draw_gouraud_shaded_scan_lines_in_fours(benchmark::State& state)
{
    bench_gouraud_spans(state, draw_gouraud_shaded_scan_lines_in_fours);
}
BENCHMARK(bench_draw_gouraud_shaded_scan_lines_in_fours)->Name("draw_gouraud_shaded_scan_lines_in_fours (pixels)");

// The terrain map's spans: 400 lines of 4 to 11 pixels, values rising and falling by turns.
static void bench_gouraud_short_spans(benchmark::State& state, void (*fill)())
{
    bench_screen s;
    std::vector<uint16_t> palette(256 * 16, 0x4321);
    map_palette = palette.data();
    int64_t pixels = 0;
    scan_y_min = 40;
    scan_y_max = 439;
    for (int32_t y = scan_y_min; y <= scan_y_max; y++) {
        // Any eight lines in a row take all eight lengths from 4 to 11, as 5 and 8 share no
        // factor, which makes 3,000 pixels for the 400 lines.
        int32_t length = 4 + (y * 5) % 8;
        lhs_scan_x_crt[y] = 100 + (y * 37) % 400;
        rhs_scan_x_crt[y] = lhs_scan_x_crt[y] + length - 1;
        pixels += length;
        // Two lines in three rise, while zcoord turns with odd and even lines, so all four
        // combinations of direction occur.
        bool rising = (y * 7) % 3 != 0;
        lhs_scan_intensity[y] = (rising ? 40 : 200) << 23;
        rhs_scan_intensity[y] = (rising ? 200 : 40) << 23;
        lhs_scan_zcoord[y] = (y % 2 ? 3 : 9) << 23;
        rhs_scan_zcoord[y] = (y % 2 ? 9 : 3) << 23;
    }
    for (auto _ : state) {
        fill();
        benchmark::ClobberMemory();
    }
    map_palette = nullptr;
    // Here pixels is the sum for one pass over the table, hence the multiplication by the
    // iterations.
    state.SetItemsProcessed(state.iterations() * pixels);
}

static void bench_draw_gouraud_shaded_short_scan_lines(benchmark::State& state)
{
    bench_gouraud_short_spans(state, draw_gouraud_shaded_scan_lines);
}
BENCHMARK(bench_draw_gouraud_shaded_short_scan_lines)->Name("draw_gouraud_shaded_scan_lines 4 to 11 pixel spans (pixels)");

static void bench_draw_gouraud_shaded_short_scan_lines_in_fours(benchmark::State& state)
{
    bench_gouraud_short_spans(state, draw_gouraud_shaded_scan_lines_in_fours);
}
BENCHMARK(bench_draw_gouraud_shaded_short_scan_lines_in_fours)->Name("draw_gouraud_shaded_scan_lines_in_fours 4 to 11 pixel spans (pixels)");

// Spans as the terrain map's triangles give them: 1 to 14 pixels, in one row or across two
// neighbouring ones, the entries a few steps apart; the map's filler the widest way the processor
// has, four pixels at a time, and the scan-line filler, on the same spans.
static void bench_gouraud_map_spans(benchmark::State& state, void (*fill)(), uint8_t way)
{
    bench_screen s;
    // Left ends start in rows 0 to 68 and a span climbs less than half a row, so row 69 is the
    // highest reached and 70 rows hold them all.
    std::vector<uint16_t> palette(256 * 70, 0x4321);
    map_palette = palette.data();
    // This is a global choice, put back to gouraud_spans_widest at the end so that it does not
    // carry over into later benchmarks.
    gouraud_span_way = way;
    int64_t pixels = 0;
    scan_y_min = 40;
    scan_y_max = 439;
    // The fixed seed gives each filler the same spans on every run; adding or reordering calls of
    // next changes the spans that follow.
    uint32_t seed = 35;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped because in a generator modulo 2 to the 32 they repeat
        // after short cycles. 24 bits remain, enough for the largest bound, 1 << 23.
        return (seed >> 8) % below;
    };
    for (int32_t y = scan_y_min; y <= scan_y_max; y++) {
        auto length = static_cast<int32_t>(1 + next(14));
        lhs_scan_x_crt[y] = static_cast<int32_t>(100 + next(400));
        rhs_scan_x_crt[y] = lhs_scan_x_crt[y] + length - 1;
        pixels += length;
        auto entry = static_cast<int32_t>(20 + next(200)), row = static_cast<int32_t>(next(69));
        lhs_scan_intensity[y] = entry << 23;
        // The right end lies within 10 entries of the left, so values stay between 10 and 229,
        // inside a row of 256.
        rhs_scan_intensity[y] = (entry + static_cast<int32_t>(next(21)) - 10) << 23;
        lhs_scan_zcoord[y] = (row << 23) + static_cast<int32_t>(next(1u << 23));
        rhs_scan_zcoord[y] = lhs_scan_zcoord[y] + static_cast<int32_t>(next(1u << 22));
    }
    for (auto _ : state) {
        fill();
        benchmark::ClobberMemory();
    }
    map_palette = nullptr;
    gouraud_span_way = gouraud_spans_widest;
    state.SetItemsProcessed(state.iterations() * pixels);
}

static void bench_draw_gouraud_shaded_map_spans(benchmark::State& state)
{
    bench_gouraud_map_spans(state, draw_gouraud_shaded_scan_lines, gouraud_spans_widest);
}
BENCHMARK(bench_draw_gouraud_shaded_map_spans)->Name("draw_gouraud_shaded_scan_lines map spans (pixels)");

static void bench_draw_gouraud_shaded_map_spans_in_fours(benchmark::State& state)
{
    // The filler is the same as in the next benchmark; gouraud_span_way alone makes the
    // difference.
    bench_gouraud_map_spans(state, draw_gouraud_shaded_scan_lines_in_fours, gouraud_spans_in_fours);
}
BENCHMARK(bench_draw_gouraud_shaded_map_spans_in_fours)->Name("draw_gouraud_shaded_scan_lines_in_fours four at a time, map spans (pixels)");

static void bench_draw_gouraud_shaded_map_spans_widest(benchmark::State& state)
{
    bench_gouraud_map_spans(state, draw_gouraud_shaded_scan_lines_in_fours, gouraud_spans_widest);
}
BENCHMARK(bench_draw_gouraud_shaded_map_spans_widest)->Name("draw_gouraud_shaded_scan_lines_in_fours widest way, map spans (pixels)");

static void bench_draw_textured_scan_lines(benchmark::State& state)
{
    bench_screen s;
    std::vector<uint8_t> texels(256 * 256);
    // 256 times 7 is a multiple of 256, so each row of texels holds the same run, 0, 7, 14 and so
    // on, with each byte value once.
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = static_cast<uint8_t>(i * 7);
    software_texture texture{4, 0, texels.data()};
    set_spans();
    for (auto _ : state) {
        draw_textured_scan_lines(&texture);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * span_pixels);
}
BENCHMARK(bench_draw_textured_scan_lines)->Name("draw_textured_scan_lines (pixels)");
