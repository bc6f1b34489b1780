// bench/ui_bench.cpp
// The object manager's two walks over a full pool of 4,096 objects (the root, 64 screens, 7
// boxes in each, up to 8 items in each box, all on the display): retree beside a flat loop
// that writes the same 4,096 {area, object} entries (the limit), and get_object_at beside a
// plain backward scan of the same list for the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/ratio.h"
#include "library/system/start2.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"

using namespace skarn;

// On a busy machine the fastest of several repetitions says most about the cost itself.
static double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

static int32_t created;

static ui_object* add(int32_t type, ui_object* parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (created == max_objects)
        return nullptr;
    created++;
    return create_object(type, parent, "Bench", {tag_position, x1, y1, x2, y2, 0});
}

static ui_object* full_pool_root;

// The other benchmarks of the program may have left trees of their own, under the root or not:
// every one goes, so that the pool holds only this benchmark's objects.
static void build_full_pool()
{
    if (root_object && root_object == full_pool_root)
        return;
    destroy_root_object();
    for (int32_t i = 0; i < max_objects; i++)
        if (object_alive(&object_data[i]) && !object_data[i].parent)
            destroy_object(&object_data[i]);
    created = 0;
    video_screen_x_min = 0;
    video_screen_y_min = 0;
    video_screen_x_max = 639;
    video_screen_y_max = 479;
    ui_object* root = add(ui_type_area, nullptr, 0, 0, 639, 479);
    full_pool_root = root;
    for (int32_t s = 0; s < 64; s++) {
        ui_object* screen = add(ui_type_picture, root, s % 8 * 10, s / 8 * 10, s % 8 * 10 + 500, s / 8 * 10 + 380);
        for (int32_t b = 0; b < 7; b++) {
            ui_object* box = add(ui_type_box, screen, b * 60 + 5, 20, b * 60 + 60, 300);
            for (int32_t i = 0; i < 8; i++)
                add(ui_type_button, box, 2, i * 30 + 2, 50, i * 30 + 28);
        }
    }
    retree();
}

static void BM_retree_full_pool(benchmark::State& state)
{
    build_full_pool();
    for (auto _ : state) {
        retree();
        benchmark::DoNotOptimize(object_redraws[object_count - 1]);
    }
    state.counters["objects"] = object_count;
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_retree_full_pool)->Repetitions(5)->ComputeStatistics("min", fastest);

static object_redraw flat_copy[max_objects];

static void copy_the_entries()
{
    for (int32_t i = 0; i < max_objects; i++) {
        ui_object* o = &object_data[i];
        flat_copy[i] = {o->visible_x1, o->visible_y1, o->visible_x2, o->visible_y2, o};
    }
    benchmark::DoNotOptimize(flat_copy[max_objects - 1]);
    benchmark::ClobberMemory();
}

static void BM_flat_copy_of_the_entries(benchmark::State& state)
{
    build_full_pool();
    for (auto _ : state)
        copy_the_entries();
    state.SetItemsProcessed(state.iterations() * max_objects);
}
BENCHMARK(BM_flat_copy_of_the_entries)->Repetitions(5)->ComputeStatistics("min", fastest);

static constexpr int32_t lookups = 10000;

// The same points for both, from a fixed seed.
static const std::vector<int32_t>& points()
{
    static std::vector<int32_t> xy;
    if (xy.empty()) {
        uint32_t seed = 12345;
        for (int32_t i = 0; i < lookups * 2; i++) {
            seed = seed * 1103515245u + 12345u;
            int32_t range = i % 2 ? 480 : 640;
            xy.push_back(static_cast<int32_t>((seed >> 16) & 0x7FFF) % range);
        }
    }
    return xy;
}

static void BM_get_object_at(benchmark::State& state)
{
    build_full_pool();
    const std::vector<int32_t>& xy = points();
    for (auto _ : state)
        for (int32_t i = 0; i < lookups; i++)
            benchmark::DoNotOptimize(get_object_at(xy[2 * i], xy[2 * i + 1]));
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(BM_get_object_at)->Repetitions(5)->ComputeStatistics("min", fastest);

static const ui_object* scan(int32_t x, int32_t y)
{
    for (int32_t i = object_count - 1; i >= 0; i--) {
        const object_redraw& r = object_redraws[i];
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2)
            return r.object;
    }
    return nullptr;
}

static void BM_plain_backward_scan(benchmark::State& state)
{
    build_full_pool();
    const std::vector<int32_t>& xy = points();
    for (auto _ : state)
        for (int32_t i = 0; i < lookups; i++)
            benchmark::DoNotOptimize(scan(xy[2 * i], xy[2 * i + 1]));
    state.SetItemsProcessed(state.iterations() * lookups);
}
BENCHMARK(BM_plain_backward_scan)->Repetitions(5)->ComputeStatistics("min", fastest);

// ---- Ratios measured in the same run ----

static void BM_ui_ratio_retree_to_flat_copy(benchmark::State& state)
{
    build_full_pool();
    ratio_of(state, [] { retree(); benchmark::DoNotOptimize(object_redraws[object_count - 1]); },
             copy_the_entries, 20, 4.0);
}
BENCHMARK(BM_ui_ratio_retree_to_flat_copy);

static void BM_ui_ratio_get_object_at_to_backward_scan(benchmark::State& state)
{
    build_full_pool();
    const std::vector<int32_t>& xy = points();
    ratio_of(state,
             [&] {
                 for (int32_t i = 0; i < lookups; i++)
                     benchmark::DoNotOptimize(get_object_at(xy[2 * i], xy[2 * i + 1]));
             },
             [&] {
                 for (int32_t i = 0; i < lookups; i++)
                     benchmark::DoNotOptimize(scan(xy[2 * i], xy[2 * i + 1]));
             },
             1, 2.0);
}
BENCHMARK(BM_ui_ratio_get_object_at_to_backward_scan);
