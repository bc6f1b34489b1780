// tests/source/menus/debugkeys_test.cpp
#include "source/menus/debugkeys.h"

#include <gtest/gtest.h>

#include "library/system/keyboard.h"
#include "source/calllog.h"
#include "tests/support/events.h"
#include "tests/support/flight_harness.h"

using namespace skarn;
namespace fh = flight_harness;

struct debug_monitor : testing::Test {
    file_tree user;
    void SetUp() override { fh::set_up(user); }
};

// Counts whole-name matches in the call log; a name that merely contains the text does not count.
static size_t calls_of(const char* name)
{
    size_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        n += std::string(call_log_entry(i)) == name;
    return n;
}

TEST_F(debug_monitor, a_flight_starts_with_the_frame_rate_line_off_and_the_keys_work_in_it)
{
    // Switched on beforehand, so the 0 seen on the first frame proves that starting a flight turns
    // it off.
    display_frame_rate = 1;
    fh::add_frames(3, 10);
    fh::add_key(KEY_ALT | 14);
    fh::add_key(0x58);
    fh::add_key(0x58);
    fh::add_key(KEY_CTRL | 0x58);
    fh::add_frames(1, 10);
    fh::frame_end = [](fh::trace_line& t) { t.fields.push_back(std::to_string(display_frame_rate)); };
    fh::fly();
    ASSERT_EQ(fh::trace.size(), 4u);
    EXPECT_EQ(fh::trace[0].fields[0], "0");
    // The shot is raw: 640 by 480 pixels of three bytes, with no header.
    EXPECT_EQ(user.read("shot0000.raw").size(), 640u * 480u * 3u);
    // Two plain presses of 0x58 step forward twice; the one with Ctrl steps back once.
    EXPECT_EQ(calls_of("set_next_drone_view"), 2u);
    EXPECT_EQ(calls_of("set_last_drone_view"), 1u);
}

TEST_F(debug_monitor, alt_backspace_takes_a_shot_with_only_the_debug_keys_bound)
{
    // Bindings made here last until the matching pop_keyboard.
    push_keyboard();
    register_debug_keys();
    fh::press(KEY_ALT | 14);
    for (const event_record& e : take_all_events())
        if (e.type == 1)
            do_key_event(&e);
    pop_keyboard();
    EXPECT_EQ(user.read("shot0000.raw").size(), 640u * 480u * 3u);
}
