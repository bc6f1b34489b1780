// bench/objbuf_bench.cpp
// The object buffer files up to 20,000 entries a frame and flushes them back to front. Beside it,
// the limit: a stable sort of the same ranges, farthest first, and a walk over the result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "library/3dvisual/3dobjbuf.h"

using namespace skarn;

// Ranges as a frame of terrain files them: spread evenly over the ground out to 14 sectors, so
// the count grows with the distance; one in twenty behind the eye.
static std::vector<int32_t> frame_ranges()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<int32_t> ranges(object_buffer_size);
    const double far = 14.0 * 4194304.0;
    for (int32_t& r : ranges) {
        r = static_cast<int32_t>(far * std::sqrt(unit(rng)));
        if (unit(rng) < 0.05)
            r = -r;
    }
    return ranges;
}

static void bench_file_and_flush(benchmark::State& state)
{
    std::vector<int32_t> ranges = frame_ranges();
    for (auto _ : state) {
        initialise_object_buffer();
        for (int32_t r : ranges) {
            object_buffer_entry* e = get_object_buffer_space();
            e->type = object_smoke;     // its draw routine does nothing here
            e->range = r;
            distance_sort_object(e);
        }
        flush_object_buffer();
        benchmark::DoNotOptimize(distance_sort_bins[0]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ranges.size()));
}
BENCHMARK(bench_file_and_flush)->Name("object_buffer/file_and_flush_20000")->Unit(benchmark::kMicrosecond);

static void bench_stable_sort_limit(benchmark::State& state)
{
    std::vector<int32_t> ranges = frame_ranges();
    std::vector<int32_t> sorted(ranges.size());
    for (auto _ : state) {
        sorted = ranges;
        std::stable_sort(sorted.begin(), sorted.end(), [](int32_t a, int32_t b) { return a > b; });
        int64_t sum = 0;
        for (int32_t r : sorted)
            sum += r;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ranges.size()));
}
BENCHMARK(bench_stable_sort_limit)->Name("object_buffer/limit_stable_sort_20000")->Unit(benchmark::kMicrosecond);
