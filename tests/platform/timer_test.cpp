// tests/platform/timer_test.cpp
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/thread.h"

using namespace platform;

// Checks a periodic timer both ways it can be driven: by ticks the test advances itself, and by
// its own thread. The timer routine records its thread and raises the shared count, then wakes any
// test sleeping on that count. Every wait is for a total, not for an increase.
static int32_t calls;
static uint32_t caller;

static void count_call()
{
    // Stored before the count rises, so a test that has waited for the count finds the caller's id
    // already written.
    std::atomic_ref<uint32_t>(caller).store(current_os_thread_id());
    std::atomic_ref<int32_t>(calls).fetch_add(1);
    wake_word(&calls);
}

static void wait_for_calls(int32_t n)
{
    // One wake means one more call, not n, so the count is read again after each sleep.
    for (int32_t seen = load_word(&calls); seen < n; seen = load_word(&calls))
        wait_on_word(&calls, seen, -1);
}

TEST(platform_timer, manual_ticks_run_on_the_caller_only)
{
    set_manual_ticks(true);
    advance_ticks(3);                       // no timer started: nothing to run
    EXPECT_EQ(calls, 0);
    ASSERT_NE(start_periodic_timer(1, count_call), 0u);
    EXPECT_EQ(start_periodic_timer(1, count_call), 0u);     // one timer at a time
    advance_ticks(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(caller, current_os_thread_id());
    stop_periodic_timer();
    advance_ticks(3);
    EXPECT_EQ(calls, 3);
}

TEST(platform_timer, a_stopped_timer_calls_nothing_more)
{
    ASSERT_NE(start_periodic_timer(1, count_call), 0u);
    wait_for_calls(5);
    EXPECT_NE(std::atomic_ref<uint32_t>(caller).load(), current_os_thread_id());
    stop_periodic_timer();
    int32_t stopped_at = load_word(&calls);
    sleep_ms(20);
    EXPECT_EQ(load_word(&calls), stopped_at);
}

static void stop_from_inside()
{
    // Stopping comes before counting, so the waiting test goes on only after the stop has returned
    // inside the routine.
    stop_periodic_timer();
    count_call();
}

TEST(platform_timer, the_routine_can_stop_its_own_timer)
{
    ASSERT_NE(start_periodic_timer(1, stop_from_inside), 0u);
    wait_for_calls(1);
    // The stop only ends the timer thread; a new timer can start at once.
    ASSERT_NE(start_periodic_timer(1, count_call), 0u);
    wait_for_calls(3);
    stop_periodic_timer();
}

TEST(platform_timer, the_performance_counter_is_steady)
{
    EXPECT_EQ(performance_frequency(), 1000000000);
    int64_t a = performance_counter();
    sleep_ms(2);
    int64_t b = performance_counter();
    // 2 ms at 1,000,000,000 counts a second is 2,000,000 counts.
    EXPECT_GE(b - a, 2000000);
}
