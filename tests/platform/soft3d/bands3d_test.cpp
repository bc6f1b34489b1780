// tests/platform/soft3d/bands3d_test.cpp
#include "platform/soft3d/bands3d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

using namespace platform;

constexpr int32_t test_bands = 300;
static std::atomic<int32_t> runs_of_band[test_bands];
static std::atomic<int32_t> running_now, most_at_once;
static std::atomic<int32_t> off_the_caller;     // bands run by a thread other than the caller's
static std::thread::id caller;

static void count_band(int32_t band)
{
    int32_t now = running_now.fetch_add(1) + 1;
    int32_t most = most_at_once.load();
    while (now > most && !most_at_once.compare_exchange_weak(most, now)) {
    }
    if (std::this_thread::get_id() != caller)
        off_the_caller.fetch_add(1);
    // A little work, so that the threads of a run overlap.
    volatile uint32_t spin = 0;
    for (int i = 0; i < 2000; ++i)
        spin = spin + static_cast<uint32_t>(i);
    runs_of_band[band].fetch_add(1);
    running_now.fetch_sub(1);
}

// Counts going down leave threads parked and going up wake them again: every run still runs
// each band once, on no more threads than the count, and on one thread only the caller's.
TEST(band_threads, every_band_runs_once_on_at_most_the_count_of_threads_as_the_count_changes)
{
    caller = std::this_thread::get_id();
    const int32_t counts[] = {1, 8, 2, 5, 1, 8, 3, 1, 64, 1};
    for (int round = 0; round < 5; ++round) {
        for (int32_t count : counts) {
            set_band_threads(count);
            EXPECT_EQ(band_threads(), count);
            for (auto& r : runs_of_band)
                r.store(0);
            most_at_once.store(0);
            off_the_caller.store(0);
            int32_t bands = count == 64 ? test_bands : test_bands - count * 7;
            run_bands(bands, count_band);
            int32_t wrong = 0;
            for (int32_t b = 0; b < test_bands; ++b)
                wrong += runs_of_band[b].load() != (b < bands ? 1 : 0);
            EXPECT_EQ(wrong, 0) << count << " threads";
            EXPECT_LE(most_at_once.load(), count) << count << " threads";
            if (count == 1) {
                EXPECT_EQ(off_the_caller.load(), 0);
            }
        }
    }
    set_band_threads(0);
    EXPECT_EQ(band_threads(), 1);
    set_band_threads(1000);
    EXPECT_EQ(band_threads(), 64);
    set_band_threads(1);
}

// Runs of a few bands back to back, while workers of the run before are still about: no band of a
// run goes to another run's routine, to a thread past the run's count, or twice.
static std::atomic<int32_t> runs_of_even[4], runs_of_odd[4];
static void even_band(int32_t band)
{
    count_band(band);
    runs_of_even[band].fetch_add(1);
}
static void odd_band(int32_t band)
{
    count_band(band);
    runs_of_odd[band].fetch_add(1);
}

TEST(band_threads, runs_back_to_back_each_run_their_own_bands_once)
{
    caller = std::this_thread::get_id();
    const int32_t counts[] = {8, 2, 8, 1, 5, 3};
    int32_t wrong = 0, crowded = 0;
    for (int run = 0; run < 600; ++run) {
        int32_t count = counts[run % 6];
        set_band_threads(count);
        for (int32_t b = 0; b < 4; ++b)
            runs_of_even[b].store(0), runs_of_odd[b].store(0), runs_of_band[b].store(0);
        most_at_once.store(0);
        int32_t bands = 1 + run % 4;
        bool even = run % 2 == 0;
        run_bands(bands, even ? even_band : odd_band);
        for (int32_t b = 0; b < 4; ++b) {
            int32_t wanted = b < bands ? 1 : 0;
            wrong += runs_of_band[b].load() != wanted;
            wrong += (even ? runs_of_even[b] : runs_of_odd[b]).load() != wanted;
            wrong += (even ? runs_of_odd[b] : runs_of_even[b]).load() != 0;
        }
        crowded += most_at_once.load() > count;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(crowded, 0);
    set_band_threads(1);
}

// A started run goes on without the caller: the workers alone run every band while the caller
// waits outside the pool, and finishing then finds nothing left. On one thread nothing runs until
// the caller finishes the run, and then all on the caller.
TEST(band_threads, a_started_run_is_taken_by_the_workers_and_finished_by_the_caller)
{
    caller = std::this_thread::get_id();
    for (int32_t count : {4, 1, 8, 2}) {
        set_band_threads(count);
        for (int round = 0; round < 20; ++round) {
            for (auto& r : runs_of_band)
                r.store(0);
            off_the_caller.store(0);
            int32_t bands = 10 + round * 7;
            start_bands(bands, count_band);
            if (count > 1) {
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!started_bands_done() && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                EXPECT_TRUE(started_bands_done()) << count << " threads";
                EXPECT_EQ(off_the_caller.load(), bands) << count << " threads";
            } else {
                EXPECT_FALSE(started_bands_done());
            }
            finish_bands();
            EXPECT_TRUE(started_bands_done());
            int32_t wrong = 0;
            for (int32_t b = 0; b < test_bands; ++b)
                wrong += runs_of_band[b].load() != (b < bands ? 1 : 0);
            EXPECT_EQ(wrong, 0) << count << " threads";
            if (count == 1) {
                EXPECT_EQ(off_the_caller.load(), 0);
            }
        }
    }
    set_band_threads(1);
}

// Workers take the allowed processors in turn from the one after the caller's, wrapping round,
// and leave the caller's processor to it; workers past one less than the processors keep to none.
TEST(band_threads, workers_keep_to_the_processors_after_the_callers)
{
    const int32_t allowed[] = {0, 2, 3, 7};
    struct {
        int32_t caller, index, expected;
    } cases[] = {
        {0, 0, 2}, {0, 1, 3}, {0, 2, 7}, {0, 3, -1},
        {3, 0, 7}, {3, 1, 0}, {3, 2, 2}, {3, 3, -1},
        {7, 0, 0}, {7, 2, 3},
        {5, 0, 0}, {-1, 2, 3},      // a caller on none of them: from the first
        {0, -1, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(band_worker_processor(allowed, 4, c.caller, c.index), c.expected) << c.caller << " " << c.index;
    const int32_t one[] = {5};
    EXPECT_EQ(band_worker_processor(one, 1, 5, 0), -1);
    EXPECT_EQ(band_worker_processor(nullptr, 0, 0, 0), -1);
}

static void idle_band(int32_t)
{
}

static double process_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Threads out of work wait only a moment before they sleep: once that has passed, a pool of eight
// with no run takes next to no processor time, where one spinning thread would take all of it.
TEST(band_threads, an_idle_pool_sleeps)
{
    set_band_threads(8);
    run_bands(64, idle_band);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double before = process_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(process_seconds() - before, 0.1);
    set_band_threads(1);
}
