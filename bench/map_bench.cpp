// bench/map_bench.cpp
// The flat map over the land-covered war zone: the cockpit's moving map, drawn every frame, at
// its colour display's size in the virtual cockpit (174 x 174) and in the largest 2D cockpit
// (twice that), and the planner's map at 800 x 600. Each is held against the gouraud span filler
// painting as many pixels as the map's viewport holds, measured in the same run (the limit).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/map2d.h"
#include "library/graphics/convtab.h"
#include "library/graphics/scan.h"
#include "library/graphics/screen.h"
#include "library/graphics/span.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;
constexpr double largest_cockpit_multiplier = 2.0;

// A screen of the benchmark's own memory, made active, with the map's view over it.
struct map_screen {
    std::vector<uint16_t> memory;
    screen_record* screen;

    map_screen(int32_t w, int32_t h, double span_x, double turn_degrees)
        : memory(static_cast<size_t>(w) * h), screen(assign_screen(w, h, 0, memory.data()))
    {
        set_active_screen(screen);
        double cx = 32.0 * sector, cy = 32.0 * sector, span_y = span_x * h / w;
        set_2d_viewport_and_window(0, 0, w, h, static_cast<int32_t>(cx - span_x / 2), static_cast<int32_t>(cy - span_y / 2),
                                   static_cast<int32_t>(cx + span_x / 2), static_cast<int32_t>(cy + span_y / 2));
        set_2d_rotation(static_cast<uint32_t>(static_cast<int64_t>(turn_degrees * 11930464.711111111)));
    }
    ~map_screen() { destroy_screen(screen); }
};

// The filler's spans over the whole viewport: every line full, the rows and entries stepped.
void set_viewport_spans(int32_t w, int32_t h)
{
    scan_y_min = 0;
    scan_y_max = h - 1;
    for (int32_t y = 0; y < h; y++) {
        lhs_scan_x_crt[y] = 0;
        rhs_scan_x_crt[y] = w - 1;
        lhs_scan_intensity[y] = 0;
        rhs_scan_intensity[y] = 255 << 23;
        lhs_scan_zcoord[y] = 0;
        rhs_scan_zcoord[y] = 15 << 23;
    }
}

void map_against_filler(benchmark::State& state, int32_t w, int32_t h, double span_x, double turn_degrees,
                        int32_t first, int32_t flags, double budget_us)
{
    bench_support::load_bench_map_world();
    map_screen s(w, h, span_x, turn_degrees);
    const int32_t configuration[2] = {first, flags};
    set_map_configuration(configuration);
    auto fill = [&] {
        map_palette = map_palette_table;
        set_viewport_spans(w, h);
        draw_gouraud_shaded_scan_lines();
        benchmark::ClobberMemory();
    };
    auto map = [&] {
        draw_map();
        benchmark::ClobberMemory();
    };
    ratio_of(state, map, fill, 10, 2.0);
    state.counters["pixels"] = double(w) * h;
    if (budget_us > 0)
        state.counters["budget_us"] = budget_us;
}

} // namespace

// The moving map {1000, 10}: terrain and outlines, about 11 nautical miles across, heading up.
static void BM_moving_map_virtual_cockpit(benchmark::State& state)
{
    map_against_filler(state, 174, 174, 4.0 * sector, 30, 1000, 10, 1000);
}
BENCHMARK(BM_moving_map_virtual_cockpit)->Name("draw_map moving map 174 x 174 against its pixels filled")->Iterations(20);

static void BM_moving_map_2d_cockpit(benchmark::State& state)
{
    int32_t side = static_cast<int32_t>(174 * largest_cockpit_multiplier + 0.5);
    map_against_filler(state, side, side, 4.0 * sector, 30, 1000, 10, 1000);
}
BENCHMARK(BM_moving_map_2d_cockpit)->Name("draw_map moving map 348 x 348 against its pixels filled")->Iterations(20);

// The planner {250, 27}: 16 sectors across, north up, yielding after each row.
static void BM_planner_map(benchmark::State& state)
{
    map_against_filler(state, 800, 600, 16.0 * sector, 0, 250, 27, 0);
}
BENCHMARK(BM_planner_map)->Name("draw_map planner 800 x 600 against its pixels filled")->Iterations(10);
