// tests/library/system/start2_test.cpp
#include "library/system/start2.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/keyboard.h"
#include "library/system/thread.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/window.h"

using namespace skarn;
using platform::WM_ACTIVATE;
using platform::WM_ACTIVATEAPP;
using platform::WM_USER;

static void send(uint32_t message, uintptr_t wparam, intptr_t lparam = 0)
{
    // Calls the procedure directly on the calling thread, so the effect is complete on return and
    // no message has to be pumped.
    WindowProc(app_globals.main_window, message, wparam, lparam);
}

TEST(WindowProc, activation_messages_set_the_flags)
{
    EXPECT_EQ(application_active, 1);
    EXPECT_EQ(application_active_count, 0);
    // Two activations in a row count as one, and the deactivation that follows clears the flag but
    // leaves the count at 1.
    send(WM_ACTIVATEAPP, 1);
    send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(application_active_count, 1);
    send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(application_active, 0);
    EXPECT_EQ(application_active_count, 1);
    send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(application_active, 1);

    send(WM_ACTIVATE, 1);
    EXPECT_EQ(app_active, 1);
    send(WM_ACTIVATE, 0x10000);   // only the low word says active or not
    EXPECT_EQ(app_active, 0);
}

TEST(WindowProc, the_size_message_sets_minimised_until_the_window_is_restored)
{
    EXPECT_EQ(minimised, 0);
    send(platform::WM_SIZE, platform::SIZE_MINIMIZED);
    EXPECT_EQ(minimised, 1);
    send(platform::WM_SIZE, platform::SIZE_RESTORED);
    EXPECT_EQ(minimised, 0);
}

TEST(WindowProc, request_0_hides_the_cursor_however_often_it_was_shown)
{
    // Showing the cursor adds to a count, and it is visible from 0 upwards. The request therefore
    // has to undo all five calls, not just one.
    for (int i = 0; i < 5; i++)
        platform::show_cursor(true);
    send(WM_USER, 0);
    EXPECT_EQ(platform::show_cursor(true), 0);   // the count was -1
}

TEST(WindowProc, requests_6_and_7_set_done_and_others_change_nothing)
{
    struct { uint32_t message; uintptr_t wparam; } inert[] = {
        {WM_USER, 1}, {WM_USER, 2}, {WM_USER, 3}, {WM_USER, 4}, {WM_USER, 9}, {WM_USER, 1000},
        {platform::WM_CHAR, 'a'}, {0x0200, 0},
    };
    // All flags are checked after each message, so the failing one is named by its message and
    // parameter.
    for (auto c : inert) {
        send(c.message, c.wparam);
        EXPECT_EQ(done, 0) << c.message << " " << c.wparam;
        EXPECT_EQ(app_active, 0);
        EXPECT_EQ(app_running, 0);
        EXPECT_EQ(application_active, 1);
    }
    send(WM_USER, 6);
    EXPECT_EQ(done, 1);
    // Without this reset the check for request 7 would pass on the value left by request 6.
    done = 0;
    send(WM_USER, 7);
    EXPECT_EQ(done, 1);
    int32_t count = 4;
    // The second parameter carries the address of a counter, which the request raises in place
    // from 4 to 5.
    send(WM_USER, 5, reinterpret_cast<intptr_t>(&count));
    EXPECT_EQ(count, 5);
}

// A file that cannot be opened reads as an empty string, so the comparison in the test fails
// rather than the helper.
static std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pumps the window thread's messages until the flag holds the value or a few seconds passed.
static bool pump_until(const int32_t& flag, int32_t value)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    platform::message m;
    while (std::chrono::steady_clock::now() < end) {
        // The flag may be written by another thread, so it is read through read_flag and not
        // directly.
        if (read_flag(flag) == value)
            return true;
        platform::wait_message();
        while (platform::peek_message(&m))
            WindowProc(app_globals.main_window, m.message, m.wparam, m.lparam);
    }
    // The last messages handled may have set the flag just as the time ran out.
    return read_flag(flag) == value;
}

TEST(post_window_request, reaches_the_window_procedure_from_another_thread)
{
    // The window belongs to this thread, which alone pumps its messages, so it has to exist before
    // the other thread posts.
    ASSERT_EQ(platform::create_main_window("test"), 1);
    int32_t count = 0;
    // The thread is joined before anything is pumped, which works only because posting does not
    // wait for the request to be handled. The counter lives on this stack and is used until the
    // pump is done.
    std::thread([&] {
        post_window_request(request_display_mode, reinterpret_cast<intptr_t>(&count));
        // Cleared before the last request goes out, since that request is the one that sets it.
        store_flag(done, 0);
        post_window_request(request_enumerate_displays);
    }).join();
    ASSERT_TRUE(pump_until(done, 1));
    // Requests are handled in the order they were posted, so once done is set the earlier one has
    // already raised the counter.
    EXPECT_EQ(count, 1);
    platform::destroy_main_window();
}

TEST(WindowProc, request_8_starts_the_configuration_program_and_reactivates_after_it)
{
    ASSERT_EQ(platform::create_main_window("test"), 1);
    std::string folder = testing::TempDir();
    std::string script = folder + "skarn-config-test.sh";
    std::string out = folder + "skarn-config-args.txt";
    // A file left by an earlier run would satisfy the comparison even if the script had not run.
    std::remove(out.c_str());
    {
        // The inner block closes the stream, so the script is completely written before it is
        // started.
        std::ofstream s(script);
        s << "#!/bin/sh\necho \"$@\" > " << out << "\n";
    }
    // The script is started as a program and needs the right to execute.
    chmod(script.c_str(), 0755);
    set_configuration_program(script.c_str());

    send(WM_ACTIVATE, 1);
    send(WM_USER, 8);
    // The request returns while the program is still running, and the window counts as inactive
    // for that time.
    EXPECT_EQ(app_active, 0);
    ASSERT_TRUE(pump_until(app_active, 1));
    // The script writes down its arguments; the newline comes from echo.
    EXPECT_EQ(read_file(out), "in game\n");

    // A program that cannot be started leaves the window active again at once.
    set_configuration_program((folder + "no-such-program").c_str());
    send(WM_USER, 8);
    // Checked without pumping: no program will end later to bring the flag back, so the failed
    // start has to do it itself.
    EXPECT_EQ(app_active, 1);
    platform::destroy_main_window();
}

// Closing the window runs the exit handlers on the window thread; the logical threads must
// stay where they are meanwhile, or they draw with and dispatch to what the handlers free.
static int32_t logical_thread_ran_while_exiting;

static void busy_logical_thread()
{
    // Never returns, so only the scheduler can stop it, at a yield. A pass through the loop with
    // already_exiting set proves that it was not held.
    for (;;) {
        if (read_flag(already_exiting))
            store_flag(logical_thread_ran_while_exiting, 1);
        yield();
    }
}

static void exit_handler_watching_the_logical_threads()
{
    // A logical thread left running reaches its next yield within a few milliseconds.
    for (int i = 0; i < 20 && !read_flag(logical_thread_ran_while_exiting); i++)
        platform::sleep_ms(10);
    // Ends the process with 3, so that the exit code tells the test that a logical thread ran on.
    if (read_flag(logical_thread_ran_while_exiting))
        platform::exit_process(3);
}

TEST(WindowProc, destroy_holds_the_logical_threads_while_the_exit_handlers_run)
{
    // The statement runs in a child process, so its exit does not end the test program. A separate
    // OS thread plays the window thread and sends the destroy message, while this one keeps
    // yielding to let the busy thread run. The handler is registered before either starts, or the
    // exit would go unwatched.
    EXPECT_EXIT(
        {
            create_system_thread();
            register_exit(exit_handler_watching_the_logical_threads);
            create_thread("Busy", busy_logical_thread, 0);
            std::thread([] { send(platform::WM_DESTROY, 0); }).detach();
            for (;;)
                yield();
        },
        testing::ExitedWithCode(0), "");
}
