// tests/library/system/timer_test.cpp
#include "library/system/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/start2.h"
#include "platform/thread.h"
#include "platform/timer.h"

using namespace skarn;

// The timer driven by hand: no tick happens but those a test asks for.
class timer : public testing::Test {
protected:
    void SetUp() override
    {
        // Manual mode has to be on before the timer starts, so that the counts in these tests are
        // exact.
        platform::set_manual_ticks(true);
        ASSERT_EQ(initialise_windows_timer(), 1);
        ASSERT_NE(timer_identification, 0u);
    }
    void TearDown() override { deinitialise_windows_timer(); }
};

TEST_F(timer, counts_ticks_in_clock_units_of_five_ms)
{
    EXPECT_EQ(skarn::clock(), 0);
    uint32_t identifier = timer_identification;
    // If the second start added another timer, the single tick below would be counted twice and
    // the clock would read 4, not 2.
    EXPECT_EQ(initialise_windows_timer(), 1);       // a second start keeps the one timer
    EXPECT_EQ(timer_identification, identifier);
    platform::advance_ticks(1);
    EXPECT_EQ(fast_clock(), 2);
    platform::advance_ticks(99);
    EXPECT_EQ(skarn::clock(), 200);
    EXPECT_EQ(db_16bit.tick_count, 100);
}

TEST_F(timer, each_tick_posts_a_tick_event_with_its_count)
{
    platform::advance_ticks(2);
    EXPECT_EQ(db_16bit.events_queued, 2);
    event_record e{};
    ASSERT_EQ(get_event(&e), 1);      // two ticks come out as one
    EXPECT_EQ(e.type, 5);
    EXPECT_EQ(e.time, 2);
    EXPECT_EQ(e.z | e.x | e.y, 0);
}

TEST_F(timer, a_full_ring_loses_the_tick_event_but_not_the_tick)
{
    // The ring takes 255 events and the other 45 are dropped, without being counted as posted. The
    // tick count is kept separately and reaches 300.
    platform::advance_ticks(300);
    EXPECT_EQ(db_16bit.tick_count, 300);
    EXPECT_EQ(db_16bit.events_queued, 255);
    EXPECT_EQ(db_16bit.events_posted, 255);
}

TEST_F(timer, stands_still_while_the_application_is_inactive)
{
    // Static, so that the lambda can use it without a capture.
    static int32_t hook_calls;
    callback = [] { hook_calls++; };
    platform::advance_ticks(3);
    application_active = 0;
    db_16bit.key_down[10] = 1;
    // While inactive, a tick does nothing at all: the clock stays at 3 ticks or 6 units, no event
    // is queued, the held key gains nothing and the hook is not called.
    platform::advance_ticks(50);
    EXPECT_EQ(fast_clock(), 6);
    EXPECT_EQ(db_16bit.events_queued, 3);
    EXPECT_EQ(db_16bit.key_held[10], 0);
    EXPECT_EQ(hook_calls, 3);
    application_active = 1;
    platform::advance_ticks(1);
    EXPECT_EQ(fast_clock(), 8);
    EXPECT_EQ(hook_calls, 4);
    // The hook is global and would go on being called in later tests.
    callback = nullptr;
}

// A held key gains one per tick, and a tick is two units of 5 ms, hence 100 in a second. Letting
// go stops the count but does not clear it, so key 127 keeps its 100 while the other key goes on
// to 105.
TEST_F(timer, a_key_held_for_one_second_gains_100)
{
    db_16bit.key_down[0x1E] = 1;
    db_16bit.key_down[127] = 1;
    platform::advance_ticks(100);
    db_16bit.key_down[127] = 0;
    platform::advance_ticks(5);
    EXPECT_EQ(db_16bit.key_held[0x1E], 105);
    EXPECT_EQ(db_16bit.key_held[127], 100);
    EXPECT_EQ(db_16bit.key_held[0x1F], 0);
}

TEST_F(timer, get_delta_ticks_clamps_to_one_and_two_hundred)
{
    struct { int32_t ticks_between; int32_t expected; } cases[] = {
        {0, 1}, {1, 2}, {37, 74}, {100, 200}, {300, 200},
    };
    for (auto c : cases) {
        // The first call only moves the reference point to now, so the second one measures just
        // the ticks in between: 37 ticks give 74 units, 0 is raised to 1, and 300 ticks, or 600
        // units, are cut to 200.
        get_delta_ticks();
        platform::advance_ticks(c.ticks_between);
        EXPECT_EQ(get_delta_ticks(), c.expected) << c.ticks_between << " ticks";
    }
}

TEST_F(timer, a_tick_while_exiting_stops_the_timer)
{
    platform::advance_ticks(1);
    already_exiting = 1;
    // The first of these ticks sees the exit flag and stops the timer without counting, so the
    // clock stays at 2.
    platform::advance_ticks(5);
    already_exiting = 0;
    EXPECT_EQ(timer_identification, 0u);
    EXPECT_EQ(fast_clock(), 2);
    platform::advance_ticks(5);     // stopped: nothing ticks any more
    EXPECT_EQ(fast_clock(), 2);
}

// The comparison is strict, so even wait(0) lasts until the clock has moved. The ticker runs on
// its own thread because wait() blocks the caller.
TEST_F(timer, wait_returns_once_more_units_than_asked_have_passed)
{
    for (int32_t n : {0, 3}) {
        std::atomic<bool> returned{false};
        std::thread ticker([&] {
            while (!returned.load())
                platform::advance_ticks(1);
        });
        int32_t before = fast_clock();
        skarn::wait(n);
        int32_t after = fast_clock();
        returned.store(true);
        ticker.join();
        EXPECT_GT(after - before, n);
    }
}

TEST_F(timer, delta_time_limits_are_kept)
{
    EXPECT_EQ(delta_time_min_time, 0.0001);
    EXPECT_EQ(delta_time_max_time, 1.0);
    set_delta_time_limits(0.5, 2.0);
    EXPECT_EQ(delta_time_min_time, 0.5);
    EXPECT_EQ(delta_time_max_time, 2.0);
}

// Not built on the fixture, whose SetUp would switch the ticks to manual.
TEST(timer_real, ticks_on_its_own_thread_until_stopped)
{
    ASSERT_EQ(initialise_windows_timer(), 1);
    std::atomic_ref<int32_t> ticks(db_16bit.tick_count);
    // The count is read again after every wait, so a wait that returns early or times out only
    // costs another round.
    for (int32_t n = ticks.load(); n < 3; n = ticks.load())
        platform::wait_on_word(&db_16bit.tick_count, n, 50);
    deinitialise_windows_timer();
    EXPECT_EQ(timer_identification, 0u);
    int32_t stopped_at = ticks.load();
    // Long enough for about three ticks of 10 ms, had the timer still been running.
    platform::sleep_ms(30);
    EXPECT_EQ(ticks.load(), stopped_at);
    EXPECT_EQ(initialise_windows_timer(), 1);   // and starts again
    deinitialise_windows_timer();
}
