// bench/device3d_bench.cpp
// Fill rates of the 3D device at 800 x 600: frames of quads laid five deep over the whole target,
// beside a memset of the same bytes; and the ratios the device is held to, each measured in the
// same run: effects against flat fill, small triangles against large ones, threads against one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/device_frames.h"
#include "platform/device3d.h"

using namespace platform;
using namespace device_frames;

static void fill_rate(benchmark::State& state, fill f)
{
    bench_device device(static_cast<int>(state.range(0)));
    bench_frame frame(f, large_columns, large_rows);
    for (auto _ : state) {
        frame.draw(device);
        benchmark::DoNotOptimize(device.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}

static void BM_device3d_flat(benchmark::State& s)
{
    fill_rate(s, fill::flat);
}
static void BM_device3d_gouraud(benchmark::State& s)
{
    fill_rate(s, fill::gouraud);
}
static void BM_device3d_textured_bilinear(benchmark::State& s)
{
    fill_rate(s, fill::textured);
}
static void BM_device3d_textured_bilinear_blended_fogged(benchmark::State& s)
{
    fill_rate(s, fill::textured_blended_fogged);
}

static void thread_counts(benchmark::internal::Benchmark* b)
{
    int n = static_cast<int>(std::thread::hardware_concurrency());
    b->Arg(1);
    if (n >= 2)
        b->Arg(2);
    if (n >= 4)
        b->Arg(4);
    if (n > 4)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_device3d_flat)->Apply(thread_counts);
BENCHMARK(BM_device3d_gouraud)->Apply(thread_counts);
BENCHMARK(BM_device3d_textured_bilinear)->Apply(thread_counts);
BENCHMARK(BM_device3d_textured_bilinear_blended_fogged)->Apply(thread_counts);

static void BM_device3d_blended_fogged_small_triangles(benchmark::State& state)
{
    bench_device device(1);
    bench_frame frame(fill::textured_blended_fogged, small_columns, small_rows);
    for (auto _ : state) {
        frame.draw(device);
        benchmark::DoNotOptimize(device.colour.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}
BENCHMARK(BM_device3d_blended_fogged_small_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Ratios measured in the same run ------------------------------------------------------------
// Each iteration draws the two frames once each, the measured one after the one it is measured
// against; the counters give the ratio of their times and the limit it is held to.

static double seconds_of(const bench_frame& frame, const bench_device& device, int threads)
{
    set_device_threads(threads);
    auto start = std::chrono::steady_clock::now();
    frame.draw(device);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static void report_ratio(benchmark::State& state, double measured, double against, double limit, bool at_least)
{
    state.counters["ratio"] = measured / against;
    state.counters[at_least ? "at_least" : "at_most"] = limit;
    state.counters["measured_ms"] = 1000.0 * measured / static_cast<double>(state.iterations());
}

// The time of measured over that of against, both frames on one device thread.
static void ratio_of_frames(benchmark::State& state, const bench_frame& measured, const bench_frame& against,
                            double limit)
{
    bench_device device(1);
    double m = 0, a = 0;
    for (auto _ : state) {
        a += seconds_of(against, device, 1);
        m += seconds_of(measured, device, 1);
    }
    report_ratio(state, m, a, limit, false);
}

// Blended, bilinear, fogged against the flat fill of the same triangles.
static void BM_device3d_ratio_effects_to_flat(benchmark::State& state)
{
    ratio_of_frames(state, bench_frame(fill::textured_blended_fogged, large_columns, large_rows),
                    bench_frame(fill::flat, large_columns, large_rows), 2.0);
}
BENCHMARK(BM_device3d_ratio_effects_to_flat)->Unit(benchmark::kMillisecond);

// The same pixels in 20,000 triangles against 1,920, blended, bilinear, fogged.
static void BM_device3d_ratio_small_to_large_triangles(benchmark::State& state)
{
    ratio_of_frames(state, bench_frame(fill::textured_blended_fogged, small_columns, small_rows),
                    bench_frame(fill::textured_blended_fogged, large_columns, large_rows), 1.5);
}
BENCHMARK(BM_device3d_ratio_small_to_large_triangles)->Unit(benchmark::kMillisecond);

// How many times faster the blended, bilinear, fogged frame is on this many device threads than
// on one: at least 1.8 on two, 5 on eight (on an idle machine of that many cores).
static void BM_device3d_ratio_threads_speed_up(benchmark::State& state)
{
    int threads = static_cast<int>(state.range(0));
    bench_device device(1);
    bench_frame frame(fill::textured_blended_fogged, large_columns, large_rows);
    // The pool starts its threads when a count first wants them and keeps them: one untimed
    // frame on as many threads, so that the loop measures frames and not thread start-up.
    seconds_of(frame, device, threads);
    double one = 0, many = 0;
    for (auto _ : state) {
        one += seconds_of(frame, device, 1);
        many += seconds_of(frame, device, threads);
    }
    report_ratio(state, one, many, threads >= 8 ? 5.0 : 1.8, true);
}
BENCHMARK(BM_device3d_ratio_threads_speed_up)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes as the colour writes of one frame.
static void BM_device3d_memset_same_bytes(benchmark::State& state)
{
    std::vector<uint16_t> colour(width * height);
    for (auto _ : state) {
        for (int i = 0; i < overdraw; ++i) {
            std::memset(colour.data(), i, colour.size() * 2);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height * overdraw);
}
BENCHMARK(BM_device3d_memset_same_bytes)->Unit(benchmark::kMillisecond);
