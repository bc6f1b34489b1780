// bench/thread_bench.cpp
// A yield between two logical threads against the bare limit: two OS threads passing a token
// through the same kind of semaphore. Each iteration is a round trip, two hand-overs.
#include <benchmark/benchmark.h>
#include <semaphore.h>

#include <algorithm>
#include <vector>

#include "library/system/thread.h"
#include "platform/thread.h"

// On a busy machine the fastest of several repetitions says most about the cost itself.
static double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

static void yield_forever()
{
    for (;;)
        skarn::yield();
}

static void BM_yield_round_trip(benchmark::State& state)
{
    static bool started;
    if (!started) {
        started = true;
        skarn::create_system_thread();
        skarn::create_thread("Partner", yield_forever, 0);
    }
    for (auto _ : state)
        skarn::yield();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_yield_round_trip)->ComputeStatistics("min", fastest);

static platform::semaphore ping, pong;

static void return_forever(void*)
{
    for (;;) {
        platform::wait_semaphore(ping);
        platform::release_semaphore(pong);
    }
}

static void BM_semaphore_round_trip(benchmark::State& state)
{
    static bool started;
    if (!started) {
        started = true;
        platform::create_os_thread(return_forever, nullptr, 0);
    }
    for (auto _ : state) {
        platform::release_semaphore(ping);
        platform::wait_semaphore(pong);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_semaphore_round_trip)->ComputeStatistics("min", fastest);

static sem_t posix_ping, posix_pong;

static void return_posix_forever(void*)
{
    for (;;) {
        sem_wait(&posix_ping);
        sem_post(&posix_pong);
    }
}

static void BM_posix_semaphore_round_trip(benchmark::State& state)
{
    static bool started;
    if (!started) {
        started = true;
        sem_init(&posix_ping, 0, 0);
        sem_init(&posix_pong, 0, 0);
        platform::create_os_thread(return_posix_forever, nullptr, 0);
    }
    for (auto _ : state) {
        sem_post(&posix_ping);
        sem_wait(&posix_pong);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_posix_semaphore_round_trip)->ComputeStatistics("min", fastest);
