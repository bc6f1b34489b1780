// bench/ratio.h
// Ratios measured in the same run: each iteration times a batch of the measured work right
// after a batch of the work it is held against; on a shared machine the fastest batch of each
// says most about the cost itself. The counters give the ratio and the limit it is held to.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

template <typename Work>
static double seconds_of(Work work, int32_t times)
{
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < times; i++)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Measured, typename Against>
static void ratio_of(benchmark::State& state, Measured measured, Against against, int32_t times, double limit)
{
    double m = 1e9, a = 1e9;
    for (auto _ : state) {
        a = std::min(a, seconds_of(against, times));
        m = std::min(m, seconds_of(measured, times));
    }
    state.counters["ratio"] = m / a;
    state.counters["at_most"] = limit;
    state.counters["measured_us"] = 1e6 * m / times;
}
