// platform/timer.cpp
#include "platform/timer.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include "platform/thread.h"

namespace platform {

// Identifier of the running timer, 0 when none; its thread sleeps on this word, so a stop
// wakes it at once.
static int32_t running_timer;
static int32_t last_identifier;
static int32_t live_timer_threads;      // timer threads that have not ended yet
static std::atomic<tick_routine> active_routine;
static std::atomic<bool> manual_ticks;
static thread_local bool on_timer_thread;

// Late by more than this many periods, the timer forgets the ticks it missed.
static constexpr int64_t catch_up_periods = 3;

static int64_t steady_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Sleeps until the steady clock reaches deadline, or the word no longer holds value.
static void wait_until(int32_t* word, int32_t value, int64_t deadline)
{
    timespec t{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
    syscall(SYS_futex, word, FUTEX_WAIT_BITSET_PRIVATE, value, &t, nullptr, FUTEX_BITSET_MATCH_ANY);
}

struct timer_start {
    int32_t identifier;
    int64_t period;         // ns
};

static void timer_thread(void* argument)
{
    auto* start = static_cast<timer_start*>(argument);
    const int32_t identifier = start->identifier;
    const int64_t period = start->period;
    delete start;
    on_timer_thread = true;
    std::atomic_ref<int32_t> running(running_timer);
    int64_t next = steady_ns() + period;
    for (;;) {
        while (running.load() == identifier && steady_ns() < next)
            wait_until(&running_timer, identifier, next);
        if (running.load() != identifier)
            break;
        if (!manual_ticks.load())
            active_routine.load()();
        next += period;
        int64_t now = steady_ns();
        if (now - next > catch_up_periods * period)
            next = now + period;
    }
    std::atomic_ref<int32_t>(live_timer_threads).fetch_sub(1);
    wake_word(&live_timer_threads);
}

uint32_t start_periodic_timer(int period_ms, tick_routine routine)
{
    std::atomic_ref<int32_t> running(running_timer);
    if (!routine || period_ms <= 0 || running.load() != 0)
        return 0;
    int32_t identifier = ++last_identifier;
    if (identifier <= 0)
        identifier = last_identifier = 1;
    active_routine.store(routine);
    running.store(identifier);
    std::atomic_ref<int32_t>(live_timer_threads).fetch_add(1);
    auto* start = new timer_start{identifier, static_cast<int64_t>(period_ms) * 1000000};
    if (create_os_thread(timer_thread, start, 0) == 0) {
        delete start;
        std::atomic_ref<int32_t>(live_timer_threads).fetch_sub(1);
        running.store(0);
        return 0;
    }
    return static_cast<uint32_t>(identifier);
}

void stop_periodic_timer()
{
    if (std::atomic_ref<int32_t>(running_timer).exchange(0) == 0)
        return;
    wake_word(&running_timer);
    if (on_timer_thread)
        return;
    std::atomic_ref<int32_t> live(live_timer_threads);
    for (int32_t n = live.load(); n != 0; n = live.load())
        wait_on_word(&live_timer_threads, n, -1);
}

void set_manual_ticks(bool manual) { manual_ticks.store(manual); }

void advance_ticks(int n)
{
    if (!manual_ticks.load())
        return;
    for (int i = 0; i < n; i++) {
        if (load_word(&running_timer) == 0)
            return;
        active_routine.load()();
    }
}

int64_t performance_counter() { return steady_ns(); }
int64_t performance_frequency() { return 1000000000; }

} // namespace platform
