// tests/library/debug/debug_test.cpp
#include "library/debug/debug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/system/thread.h"
#include "library/system/timer.h"

using namespace skarn;

// Checks how fatal reports compose their line and end the process, how exit handlers are ordered,
// and how recover jumps back to the routine that armed a record. A fatal report normally does not
// return, so it runs in a child process under EXPECT_EXIT. Where the line itself is to be
// examined, do_registered_exits is called first, after which the reports return. The handlers
// below append to ran, which thus holds the order of their calls.
static std::vector<std::string> ran;

TEST(debug_log_fatal_long, composes_the_line_and_exits_10_when_installed)
{
    EXPECT_EXIT(
        {
            install_debug_log();
            debug_log_fatal_long("No timer!", "\\library\\system\\start2", 221);
        },
        testing::ExitedWithCode(10),
        "FATAL \\*\\*\\* No timer! \\(\\\\library\\\\system\\\\start2:221\\) @ 0\\.00");
}

TEST(debug_log_fatal_long, exits_255_before_the_log_is_installed)
{
    // The same call as above, but without install_debug_log: the line is still printed, and only
    // the exit code changes from 10 to 255.
    EXPECT_EXIT(debug_log_fatal_long("No timer!", "\\library\\system\\start2", 221),
                testing::ExitedWithCode(255), "FATAL");
}

TEST(debug_log_fatal_short, exits_255_and_keeps_the_line)
{
    EXPECT_EXIT(
        {
            install_debug_log();
            _process_assert("x > 0", "\\library\\maths\\trig", 12);
        },
        testing::ExitedWithCode(255), "FATAL \\*\\*\\* ASSERT x > 0 \\(\\\\library\\\\maths\\\\trig:12\\)");
}

TEST(debug_log_fatal_long, returns_while_already_exiting_and_stops_threading)
{
    do_registered_exits();
    // The arguments for the format come after the path and the line number, so 5 fills the %d and
    // 1 follows the colon.
    debug_log_fatal_long("late %d", "\\x", 1, 5);
    EXPECT_STREQ(debug_line, "FATAL *** late 5 (\\x:1) @ 0.00");
    EXPECT_EQ(end_threading, 0);
    debug_log_fatal_short("short");
    EXPECT_STREQ(debug_line, "FATAL *** short @ 0.00");
    EXPECT_EQ(debug_exit_message[0], 0);
}

TEST(debug_time, formats_seconds_and_hundredths)
{
    // The integer division gives 1234 ticks. The clock runs at two counts a tick, 2468, and 200
    // counts make a second: 12.34.
    db_16bit.tick_count = 2469 / 2;   // fast_clock 2468: 12.34
    debug_open();
    debug_time();
    EXPECT_STREQ(debug_line, " @ 12.34");
}

TEST(debug_line, stays_within_1024_characters)
{
    do_registered_exits();            // so that the fatal report returns
    std::string huge(5000, 'x');
    // The 5000 characters are cut to 1023, which leaves room for the closing zero.
    debug_log_fatal_long("%s", "\\p", 7, huge.c_str());
    EXPECT_EQ(std::strlen(debug_line), 1023u);
    debug_open();
    // debug_string drops a text that does not fit as a whole, unlike the fatal report above, which
    // cuts it.
    debug_string(std::string(1023, 'y').c_str());   // 1023 + 2 > 1024: dropped
    EXPECT_EQ(std::strlen(debug_line), 0u);
    // 1022 + 2 is exactly 1024 and still fits. debug_ptr then stands on the closing zero, where
    // the next text would be added.
    debug_string(std::string(1022, 'y').c_str());
    EXPECT_EQ(std::strlen(debug_line), 1022u);
    EXPECT_EQ(debug_ptr, debug_line + 1022);
}

static void handler_a() { ran.push_back("A"); }
static void handler_b() { ran.push_back("B"); }
static void handler_late() { ran.push_back("late"); }
static void handler_registering() { ran.push_back("R"); register_exit(handler_late); }
static void handler_last_marker() { ran.push_back("first registered"); }

TEST(do_registered_exits, runs_each_handler_once_newest_first)
{
    ran.clear();
    register_exit(handler_last_marker);
    register_exit(handler_a);
    register_exit(handler_registering);
    register_exit(handler_b);
    register_exit(handler_a);
    // handler_a was registered twice, yet after this one call it must not run at all.
    unregister_exit(handler_a);
    do_registered_exits();
    // A handler registered while the handlers run is still called, but after those already
    // waiting, although it is the newest.
    EXPECT_EQ(ran, (std::vector<std::string>{"B", "R", "first registered", "late"}));
    do_registered_exits();
    // The second run finds no handler left, so the count stays at four.
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_EQ(already_exiting, 1);
}

static recover_record outer_record, inner_record;

// Returns 1 when the escape ends at its own record. With escape_outer set it does not return at
// all, since control goes straight to the caller that armed outer_record.
static int inner_clip(bool escape_outer)
{
    return set_recover(inner_record, [&] {
        if (escape_outer)
            recover(outer_record, 1);
        recover(inner_record, 1);
    });
}

TEST(recover, resumes_the_arming_routine_with_the_value)
{
    int reached = 0;
    int r = set_recover(outer_record, [&] {
        reached = 1;
        recover(outer_record, 1);
        // Must not be reached: recover does not come back to its caller.
        reached = 2;
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(reached, 1);
    // A body that runs to its end gives 0, so the value passed to recover tells the two ways out
    // apart.
    EXPECT_EQ(set_recover(outer_record, [] {}), 0);

    // An escape on another record passes through the inner clipper to its own.
    EXPECT_EQ(inner_clip(false), 1);
    EXPECT_EQ(set_recover(outer_record, [] { inner_clip(true); }), 1);
    EXPECT_EQ(outer_record.armed, 0);
    // The inner record was only passed through, and it too must be disarmed. Left armed, it would
    // refer to a routine that is already gone.
    EXPECT_EQ(inner_record.armed, 0);
}
