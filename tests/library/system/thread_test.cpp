// tests/library/system/thread_test.cpp
#include "library/system/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/start2.h"
#include "library/system/timer.h"
#include "platform/thread.h"
#include "platform/timer.h"

using namespace skarn;

// The choice rule on slots with no threads behind them; the clock is set by hand.
static void use_slot(int32_t i, uint32_t priority, uint32_t pass)
{
    // The identifier has to be nonzero, because a slot whose identifier is 0 counts as free.
    // Adding the index to 1000 also keeps the identifiers of different slots apart.
    thread[i].identifier = 1000 + i;
    thread[i].priority = thread[i].base_priority = priority;
    thread[i].pass = pass;
    thread[i].wake_flag = nullptr;
    thread[i].wake_time = 0;
    // The count is raised but never lowered here, so slots can be filled in any order and
    // refilling a low slot leaves the higher ones counted.
    if (i >= number_of_threads)
        number_of_threads = i + 1;
}

// One tick is worth two clock units, so an odd number of units would be rounded to an even one.
// The values passed in this file are all even and read back exactly, including the negative one
// near INT32_MIN.
static void set_clock(int32_t units)
{
    db_16bit.tick_count = units / 2;
}

// The smallest pass runs next and each turn adds the thread's priority to its pass, so a smaller
// priority number means more turns. While slot 1 gains 1000 in one turn, slot 0 needs ten turns to
// gain as much, which splits 11000 choices into 10000 and 1000. The clock stands still, so no turn
// is charged more than once its priority.
TEST(thread_choice, priorities_100_and_1000_run_ten_to_one)
{
    use_slot(0, 100, 0);
    use_slot(1, 1000, 0);
    current_thread = 0;
    int turns[2] = {};
    for (int i = 0; i < 11000; i++) {
        reschedule();
        turns[current_thread]++;
    }
    // The margin of 10 absorbs how the first choices and the ties fall.
    EXPECT_NEAR(turns[0], 10000, 10);
    EXPECT_NEAR(turns[1], 1000, 10);
}

// Choosing also rebases the passes: the winner's pass is subtracted from every slot, so the winner
// ends at 0 and the differences stay as they were. In the last row 20 is smallest in slots 1 and
// 2, slot 2 wins, and 90, 20, 20, 80 become 70, 0, 0, 60.
TEST(thread_choice, equal_smallest_pass_goes_to_the_last_slot)
{
    struct { uint32_t pass[4]; int32_t expected; } cases[] = {
        {{50, 50, 50, 50}, 3},
        {{10, 50, 10, 50}, 2},
        {{10, 50, 60, 70}, 0},
        {{90, 20, 20, 80}, 2},
    };
    for (auto& c : cases) {
        for (int32_t i = 0; i < 4; i++)
            use_slot(i, 100, c.pass[i]);
        current_thread = -1;        // no outgoing turn to account for
        reschedule();
        EXPECT_EQ(current_thread, c.expected) << c.pass[0] << " " << c.pass[1] << " " << c.pass[2];
        for (int32_t i = 0; i < 4; i++)
            EXPECT_EQ(thread[i].pass, c.pass[i] - c.pass[c.expected]) << "slot " << i;
    }
}

// The length of the outgoing turn is the clock minus last_timer_count, limited to 4660 units, and
// it selects the factor that multiplies the priority. With a turn of 600 units the factor is 2, so
// the pass goes from 7 to 7 + 300 x 2 = 607.
TEST(thread_choice, a_turn_adds_priority_times_its_length_factor)
{
    // In the last row the clock passes from the largest positive value to a negative one. Taken
    // modulo 2^32 the difference is just 4, so this counts as a short turn and not as a clock that
    // went backwards.
    struct { int32_t from, to; uint32_t run_time; uint32_t factor; } cases[] = {
        {0, 0, 0, 1},
        {100, 610, 510, 1},
        {100, 612, 512, 2},     // 511 units and more count twice
        {0, 600, 600, 2},
        {0, 4660, 4660, 10},
        {0, 20000, 4660, 10},   // any longer turn counts as 4660
        {1000, 998, 4660, 10},  // so does a clock that went backwards
        {INT32_MAX - 1, INT32_MIN + 2, 4, 1},
    };
    for (auto& c : cases) {
        use_slot(0, 300, 7);
        // Both counters accumulate over turns, so they are cleared for each row to show what this
        // one turn added.
        thread[0].run_time = thread[0].run_count = 0;
        thread[0].wake_time = INT32_MAX;    // not eligible, so its pass is left as accounted
        // Slot 1 wins with a pass of 0, so the rebasing subtracts nothing and slot 0's pass can be
        // compared directly.
        use_slot(1, 100, 0);
        // The 0 left by use_slot would not do here: in the last row the clock is negative and
        // would not have reached it.
        thread[1].wake_time = INT32_MIN;
        current_thread = 0;
        last_timer_count = c.from;
        set_clock(c.to);
        reschedule();
        EXPECT_EQ(thread[0].pass, 7 + 300 * c.factor) << c.from << " to " << c.to;
        EXPECT_EQ(thread[0].run_time, c.run_time);
        EXPECT_EQ(thread[0].run_count, c.run_time + 1);
        EXPECT_EQ(last_timer_count, c.to);
        EXPECT_EQ(current_thread, 1);
    }
}

TEST(thread_choice, pass_arithmetic_wraps)
{
    use_slot(0, 0x80000000u, 0x90000000u);
    thread[0].wake_time = INT32_MAX;
    use_slot(1, 100, 0);
    current_thread = 0;
    last_timer_count = 0;
    // A turn of 600 units is charged twice, and the doubled priority is exactly 2^32, so the pass
    // must come out unchanged.
    set_clock(600);
    reschedule();
    EXPECT_EQ(thread[0].pass, 0x90000000u);  // + 2 x 0x80000000, modulo 2^32
}

// set_low_priority changes the current priority but not the base, and each reschedule() then moves
// every slot's priority one step towards its base, whether or not that slot is chosen. From 10000
// down to 100 takes 9900 choices.
TEST(thread_choice, a_lowered_priority_drifts_back_one_step_per_choice)
{
    use_slot(0, 100, 0);
    use_slot(1, 100, 0);
    current_thread = 0;
    set_low_priority();
    EXPECT_EQ(thread[0].priority, 10000u);
    EXPECT_EQ(thread[0].base_priority, 100u);
    for (int i = 1; i <= 9900; i++) {
        reschedule();
        ASSERT_EQ(thread[0].priority, 10000u - i);
    }
    // One choice more shows that the drift stops at the base and does not run past it.
    reschedule();
    EXPECT_EQ(thread[0].priority, 100u);
    thread[1].priority = 1;      // set_thread_high_priority drifts up just the same
    reschedule();
    EXPECT_EQ(thread[1].priority, 2u);
}

// A thread can be chosen when its wake time is not later than the clock and its wake flag is
// either null or points to a nonzero word. Both conditions must hold.
TEST(thread_choice, wake_time_and_wake_flag_decide_eligibility)
{
    int32_t word = 0;
    use_slot(0, 100, 0);
    use_slot(1, 100, 0);
    thread[1].wake_flag = &word;
    current_thread = -1;
    set_clock(50);
    // Setting this equal to the clock keeps the turns at length 0, so each costs the outgoing
    // thread 100. Slot 1 then has the smaller pass whenever it becomes eligible, and only its
    // eligibility decides the result.
    last_timer_count = 50;
    reschedule();
    EXPECT_EQ(current_thread, 0);
    word = 3;
    reschedule();
    EXPECT_EQ(current_thread, 1);
    thread[1].wake_flag = nullptr;
    thread[1].wake_time = 51;
    reschedule();
    EXPECT_EQ(current_thread, 0);
    thread[1].wake_time = 50;       // reached exactly
    reschedule();
    EXPECT_EQ(current_thread, 1);
}

// Under forbid() the waiting calls record their condition in the thread's slot and return without
// handing over. The condition is not dropped by permit(), so the next reschedule() still has to
// honour it.
TEST(thread_choice, waits_asked_under_forbid_return_at_once_and_stay_in_force)
{
    int32_t word = 0;
    use_slot(0, 100, 0);
    use_slot(1, 100, 50);
    current_thread = 0;
    set_clock(1000);
    forbid();
    // The calls nest: after the first permit() one forbid() is still open, so sleep() and yield()
    // return at once as well.
    forbid();
    sleep_on(&word);
    permit();
    sleep(40);
    yield();
    permit();
    EXPECT_EQ(tasking_count, 0);
    EXPECT_EQ(current_thread, 0);
    EXPECT_EQ(thread[0].wake_flag, &word);
    // The wake time is absolute: the clock of 1000 plus the 40 units asked for.
    EXPECT_EQ(thread[0].wake_time, 1040);

    reschedule();                   // the clock has not reached the wake time
    EXPECT_EQ(current_thread, 1);
    // Slot 0 is made the running thread again by hand, so that the next choice is once more about
    // whether it may continue.
    current_thread = 0;
    set_clock(1040);
    reschedule();                   // the time has come, but the word is still 0
    EXPECT_EQ(current_thread, 1);
    current_thread = 0;
    word = 1;
    // These passes make slot 0 the clear winner if it is eligible: its turn brings it to 100,
    // against 1000 for slot 1.
    thread[0].pass = 0;
    thread[1].pass = 1000;
    reschedule();
    EXPECT_EQ(current_thread, 0);
}

TEST(thread_choice, quick_yield_waits_for_more_than_five_units)
{
    use_slot(0, 100, 0);
    current_thread = 0;
    last_timer_count = 100;
    forbid();                       // the yield itself returns at once
    // Since set_clock works in steps of two units, 4 and 6 units after last_timer_count are the
    // closest distances on either side of five.
    struct { int32_t clock; int expected; } cases[] = {{100, 0}, {104, 0}, {106, 1}};
    for (auto c : cases) {
        set_clock(c.clock);
        EXPECT_EQ(quick_yield(), c.expected) << c.clock;
    }
    permit();
}

// The three named setters change only the current priority, while set_thread_priority changes the
// base too. The rows build on each other in one slot, so the row that alters the base has to come
// last.
TEST(thread_choice, setters_by_identifier)
{
    use_slot(0, 100, 0);
    use_slot(1, 100, 0);
    uint32_t id = thread[1].identifier;
    struct { void (*set)(uint32_t); uint32_t priority, base; } cases[] = {
        {set_thread_low_priority, 1000, 100},
        {set_thread_higher_priority, 10, 100},
        {set_thread_high_priority, 1, 100},
        {[](uint32_t i) { set_thread_priority(i, 77); }, 77, 77},
    };
    for (auto c : cases) {
        c.set(id);
        EXPECT_EQ(thread[1].priority, c.priority);
        EXPECT_EQ(thread[1].base_priority, c.base);
    }
    set_thread_priority(0xFFFFFFFFu, 5);    // negative identifiers and strangers change nothing
    set_thread_priority(999, 5);
    EXPECT_EQ(thread[0].priority, 100u);
    EXPECT_EQ(thread[1].priority, 77u);
    current_thread = -1;            // the setters of the running thread need one
    set_priority(5);
    set_high_priority();
    EXPECT_EQ(thread[0].priority, 100u);
}

// Logical threads on real OS threads. The clock does not run, so every turn counts as short.
static int32_t counts[3];
// Ends both counting loops and is also the word the system thread sleeps on, so it must go from 0
// to nonzero once.
static int32_t stop;

static void count_100()
{
    while (!stop) {
        // The flag is set in the very turn that reaches 1000 and the loop tests it before counting
        // again, so counts[0] cannot pass 1000.
        if (++counts[0] == 1000)
            stop = 1;
        yield();
    }
}

static void count_1000()
{
    // Set from inside the thread, because create_thread takes no priority. This call sets the base
    // as well, so the value does not drift away during the run.
    set_priority(1000);
    while (!stop) {
        counts[1]++;
        yield();
    }
}

TEST(thread_real, priorities_100_and_1000_run_ten_to_one)
{
    create_system_thread();
    EXPECT_STREQ(thread[0].name, "System");
    EXPECT_STREQ(thread[1].name, "Idle");
    EXPECT_EQ(thread[1].priority, 1000000u);
    EXPECT_EQ(thread[1].non_graphics, 1);
    ASSERT_NE(create_thread("Hundred", count_100, 0), 0u);
    ASSERT_NE(create_thread("Thousand", count_1000, 64 * 1024), 0u);
    EXPECT_EQ(number_of_threads, 4);
    // Keeps the system thread out of the choice until count_100 is done, so that it takes no turns
    // from the two counters.
    sleep_on(&stop);
    // Clears the wake flag, which would otherwise stay in force for later yields.
    sleep_on(nullptr);
    EXPECT_EQ(counts[0], 1000);
    EXPECT_NEAR(counts[1], 100, 3);
}

static int32_t word;
// Steps of the conversation: the waiter sets 1 when its first sleep is over, the test sets 2 to
// let it finish, and the waiter answers with 3.
static int32_t phase;
static int32_t worker_turns;

static void waiter()
{
    sleep_on(&word);                // already nonzero: back after one hand-over
    phase = 1;
    // From here the waiter's own wake flag points to a zero word, so its next yield() does not
    // come back until the test sets the word.
    word = 0;
    for (;;) {
        yield();                    // the flag is still in force
        worker_turns++;
        if (phase == 2)
            break;
    }
    phase = 3;
}

TEST(thread_real, sleep_on_stays_in_force_for_later_yields)
{
    create_system_thread();
    // Must be nonzero before the waiter first runs, or its opening sleep_on would not return and
    // phase would stay 0.
    word = 1;
    create_thread("Waiter", waiter, 0);
    one_shot_sleep_on(&phase);
    EXPECT_EQ(phase, 1);
    // Unlike sleep_on, the one-shot form leaves no flag behind in the slot.
    EXPECT_EQ(thread[0].wake_flag, nullptr);
    for (int i = 0; i < 20; i++) {
        has_been_idle = 0;
        sleep_on_idle();            // Idle runs every time; the waiter never does
    }
    EXPECT_EQ(worker_turns, 0);
    // Both words are set before the next hand-over, so the waiter finds phase at 2 on its first
    // turn and counts exactly one.
    phase = 2;
    word = 1;
    while (phase != 3)
        yield();
    EXPECT_EQ(worker_turns, 1);
}

static void return_at_once() {}

// A thread ends by returning from its function. Its slot is given up during a later hand-over,
// hence the loop of yields, and because it was the highest slot in use the thread count drops from
// 3 to 2.
TEST(thread_real, an_ended_thread_frees_its_slot)
{
    create_system_thread();
    uint32_t id = create_thread("Brief", return_at_once, 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(thread[2].identifier, id);
    EXPECT_EQ(number_of_threads, 3);
    while (thread[2].identifier != 0)
        yield();
    EXPECT_EQ(number_of_threads, 2);
    uint32_t again = create_thread("Again", return_at_once, 0);   // the slot is reused
    EXPECT_EQ(thread[2].identifier, again);
    EXPECT_STREQ(thread[2].name, "Again");
}

TEST(thread_real, names_are_cut_to_fifteen_characters)
{
    create_system_thread();
    create_thread("Music Reader Thread", return_at_once, 0);
    EXPECT_STREQ(thread[2].name, "Music Reader Th");
}

static void busy_counter()
{
    for (;;) {
        // Atomic because the window thread below is a plain OS thread outside the scheduler and
        // may read the counter while this loop runs.
        std::atomic_ref<int32_t>(counts[2]).fetch_add(1);
        yield();
    }
}

TEST(thread_real, nothing_runs_while_the_application_is_inactive)
{
    create_system_thread();
    create_thread("Busy", busy_counter, 0);
    std::atomic_ref<int32_t> active(application_active);
    active.store(0);
    // Starts at a value the counter cannot have, so the final check fails if the window thread
    // never took its reading.
    int32_t seen_while_inactive = -1;
    // Whatever the machine's speed, the counter cannot move before the application is active
    // again; the pause only gives the held hand-over time to show it.
    std::thread window([&] {
        platform::sleep_ms(150);
        // The reading has to come before the store that makes the application active, or the
        // counter could already have moved.
        seen_while_inactive = read_flag(counts[2]);
        active.store(1);
        platform::wake_word(&application_active);
    });
    // The hand-over is held here until the window thread sets application_active and wakes the
    // word.
    yield();
    while (read_flag(counts[2]) == 0)
        yield();
    window.join();
    EXPECT_EQ(seen_while_inactive, 0);
}

TEST(thread_real, sleep_returns_once_the_clock_reaches_the_wake_time)
{
    // Chosen before the timer starts, so that the ticker thread below is the only source of ticks.
    platform::set_manual_ticks(true);
    ASSERT_EQ(initialise_windows_timer(), 1);
    create_system_thread();
    std::atomic<bool> woke{false};
    std::thread ticker([&] {
        while (!woke.load()) {
            platform::advance_ticks(1);
            platform::sleep_ms(0);
        }
    });
    int32_t start = fast_clock();
    skarn::sleep(20);
    int32_t end = fast_clock();
    // Must precede the join, since the ticker loops until it sees this flag.
    woke.store(true);
    ticker.join();
    deinitialise_windows_timer();
    EXPECT_GE(end - start, 20);
    EXPECT_EQ(thread[0].wake_time, start + 20);
}

// Runs in slot 2 after the system thread has gone. Slot 0 is free, yet the count stays 3, because
// slot 2 is still in use above it. The result leaves the child process as its exit code.
static void after_system()
{
    bool freed = thread[0].identifier == 0 && number_of_threads == 3 && current_thread == 2;
    exit_program(freed ? 0 : 1);
}

TEST(thread_real, end_system_thread_hands_over_for_good)
{
    // The statement runs in a child process. end_system_thread does not return, so the exit code
    // can only come from after_system.
    EXPECT_EXIT(
        {
            create_system_thread();
            create_thread("After", after_system, 0);
            end_system_thread();
        },
        testing::ExitedWithCode(0), "");
}

static void never_runs() {}

TEST(thread_fatal, twenty_fifth_thread_is_out_of_threads)
{
    // System and Idle hold slots 0 and 1, so the loop fills the rest up to max_threads. Exit code
    // 1 would mean that a slot ran out too early and 2 that the extra thread was accepted; the
    // fatal error gives 10. The dots in the pattern match any path separator.
    EXPECT_EXIT(
        {
            install_debug_log();
            create_system_thread();
            for (int i = 2; i < max_threads; i++)
                if (create_thread("Filler", never_runs, 0) == 0)
                    exit_program(1);
            create_thread("One too many", never_runs, 0);
            exit_program(2);
        },
        testing::ExitedWithCode(10), "Out of Threads \\(.library.system.thread:365\\)");
}

TEST(thread_fatal, a_second_system_thread_and_kill_thread_are_fatal)
{
    EXPECT_EXIT(
        {
            install_debug_log();
            create_system_thread();
            create_system_thread();
        },
        testing::ExitedWithCode(10), "Cannot Create System Thread \\(.library.system.thread:248\\)");
    // No system thread is created first: the call is fatal by itself, whatever the identifier.
    EXPECT_EXIT(
        {
            install_debug_log();
            kill_thread(5);
        },
        testing::ExitedWithCode(10), "What the f\\*\\*k is kill_thread \\(.library.system.thread:519\\)");
}
