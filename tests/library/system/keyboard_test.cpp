// tests/library/system/keyboard_test.cpp
#include "library/system/keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "library/system/start2.h"
#include "library/system/timer.h"
#include "platform/window.h"
#include "tests/support/events.h"

using namespace skarn;

namespace {

// The test thread is the window thread of a headless window; keys travel the whole road a
// real key takes: SDL event, key message, window procedure, event queue.
class keyboard : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(platform::create_main_window("keys"), 1); }
    void TearDown() override { platform::destroy_main_window(); }

    // The messages are pumped before this returns, so the events of this key are already in the
    // queue when the test goes on. The modifiers in the event are only what SDL would report with
    // the key; Shift and Ctrl are pressed as keys of their own.
    static void key(SDL_Scancode sc, bool down, uint16_t mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        platform::inject_event(e);
        pump();
    }

    static void pump()
    {
        platform::message m;
        // One SDL event can lead to more than one message, so the loop runs until none is left.
        while (platform::peek_message(&m))
            WindowProc(nullptr, m.message, m.wparam, m.lparam);
    }

    static std::vector<event_record> take_all() { return take_all_events(); }
};

TEST_F(keyboard, shift_then_a_posts_shifted_codes_and_gives_capital_a)
{
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_A, true);
    auto events = take_all();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 1);
    // 0x4000 marks Shift and is already set in the press of Shift itself (0x2A), so the key state
    // is updated before the code is built.
    EXPECT_EQ(events[0].z, 0x402A);
    EXPECT_EQ(events[1].z, 0x401E);
    EXPECT_EQ(events[1].x, 'A');
    // The held state is kept apart from the queue: taking the events does not clear it, only the
    // release does.
    EXPECT_EQ(check_key(30), 1);
    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_LSHIFT, false);
    events = take_all();
    ASSERT_EQ(events.size(), 2u);
    // A release adds 0x80. The A goes up while Shift is still down and keeps 0x4000; the release
    // of Shift itself no longer has it.
    EXPECT_EQ(events[0].z, 0x4000 | 0x80 | 0x1E);
    EXPECT_EQ(events[0].x, 0);              // releases have no character
    EXPECT_EQ(events[1].z, 0x80 | 0x2A);
    EXPECT_EQ(check_key(30), 0);
}

TEST_F(keyboard, ctrl_a_gives_1_and_alt_gives_the_scan_code_high)
{
    // 0x2000 is Ctrl, 0x1000 Alt and 0x4000 Shift. Alt moves the scan code to the high byte, so
    // 0x1E becomes 0x1E00. A code with the release bit, such as 0x9E, gives 0.
    struct { int32_t code; int32_t ascii; } cases[] = {
        {0x201E, 1}, {0x001E, 'a'}, {0x101E, 0x1E00}, {0x4002, '!'}, {0x0056, '\\'},
        {0x4056, 0}, {0x0028, '`'}, {0x001C, 10}, {0x009E, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(get_key_ascii(c.code), c.ascii) << std::hex << c.code;
    key(SDL_SCANCODE_LCTRL, true);
    key(SDL_SCANCODE_A, true);
    auto events = take_all();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].z, 0x201E);
    EXPECT_EQ(events[1].x, 1);
}

TEST_F(keyboard, right_arrow_posts_the_prefix_release_then_the_scan_code)
{
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_RIGHT, true);
    auto events = take_all();
    // The arrow accounts for two of the three events: the 0xE0 prefix and then scan code 0x4D,
    // both with the Shift bit.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].z, 0x40E0);
    EXPECT_EQ(events[2].z, 0x404D);
}

static std::vector<int32_t> calls;
// The old binding records the key negated and the new one as it is, so the list tells which of
// them ran. The return values 11 and 22 show that dispatch_key passes a binding's result on.
static int32_t old_binding(int32_t k) { calls.push_back(-k); return 11; }
static int32_t new_binding(int32_t k) { calls.push_back(k); return 22; }

TEST(dispatch_key, a_pushed_layer_hides_older_bindings_until_popped)
{
    calls.clear();
    register_key(0x10, old_binding);
    push_keyboard();
    register_key(0x10, new_binding);
    EXPECT_EQ(dispatch_key(0x10), 22);
    unregister_key(0x10);
    EXPECT_EQ(dispatch_key(0x10), 0);      // the older layer stays hidden
    pop_keyboard();
    EXPECT_EQ(dispatch_key(0x10), 11);
    // Only two calls are recorded: the dispatch in between reached neither binding.
    EXPECT_EQ(calls, (std::vector<int32_t>{0x10, -0x10}));
    // Bindings are global and would otherwise still answer keys in a later test.
    destroy_key_mappings();
}

TEST(dispatch_key, a_low_byte_entry_matches_any_modifiers)
{
    calls.clear();
    // The entry is compared with the low byte only, so 0x402C and 0x302C both match 0x2C. The
    // binding still receives the full code with its modifiers.
    register_key(KEY_LOW_BYTE | 0x2C, new_binding);
    register_key(0x2D, old_binding);
    for (int32_t k : {0x2C, 0x402C, 0x302C})
        EXPECT_EQ(dispatch_key(k), 22);
    EXPECT_EQ(dispatch_key(0x402D), 0);     // exact entries need the exact code
    EXPECT_EQ(calls, (std::vector<int32_t>{0x2C, 0x402C, 0x302C}));

    event_record shift_press{1, 0x402A, 0, 0, 0};
    event_record monitor{1, 0x6049, 0, 0, 0};
    // A bare Shift press and Ctrl+Shift with 0x49 are reported as handled although nothing is
    // bound to them, and the count of calls stays at 3.
    EXPECT_EQ(do_key_event(&shift_press), 1);
    EXPECT_EQ(do_key_event(&monitor), 1);
    EXPECT_EQ(calls.size(), 3u);
    destroy_key_mappings();
}

TEST(dispatch_down_keys, serves_only_the_newest_held_key_and_respects_suppression)
{
    calls.clear();
    register_key(KEY_HELD | 0x11, old_binding);
    register_key(KEY_HELD | 0x1F, new_binding);
    db_16bit.key_held[0x11] = 3;
    db_16bit.key_held[0x1F] = 5;
    dispatch_down_keys(0);
    // The binding gets the code with KEY_HELD in it, as it was registered. Serving the key clears
    // its counter, while the other key keeps its 3 for a later call.
    EXPECT_EQ(calls, (std::vector<int32_t>{KEY_HELD | 0x1F}));
    EXPECT_EQ(db_16bit.key_held[0x1F], 0);
    EXPECT_EQ(db_16bit.key_held[0x11], 3);
    EXPECT_EQ(dispatch_key(0x11), 0);       // held entries never answer key events

    calls.clear();
    dispatch_down_keys(1);                  // an aircraft control: nothing is called
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(db_16bit.key_held[0x11], 0);

    register_key(KEY_HELD | KEY_CTRL | 0x22, new_binding);
    db_16bit.key_held[0x22] = 1;
    dispatch_down_keys(0);                  // Ctrl is up: passed over, counter cleared
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(db_16bit.key_held[0x22], 0);
    // The modifiers count: 0x10 alone is an aircraft control, the same key with Ctrl is not.
    EXPECT_EQ(is_aircraft_control_key(0x2010), 0);
    EXPECT_EQ(is_aircraft_control_key(0x10), 1);
    destroy_key_mappings();
}

TEST_F(keyboard, keypad_release_sends_a_right_shift_release_after_two_calls)
{
    key(SDL_SCANCODE_KP_8, true, KMOD_NUM);
    key(SDL_SCANCODE_KP_8, false, KMOD_NUM);
    // The keypad's own events are removed first, so that whatever is taken later comes from the
    // check alone.
    take_all();
    check_for_weird_win95_keyboard_problem();
    EXPECT_TRUE(take_all().empty());
    // The release arms the check, the first call only lets time pass, and this second one posts
    // 0x80 | 0x36 = 0xB6. It fires once: the third call adds nothing.
    check_for_weird_win95_keyboard_problem();
    auto events = take_all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].z, 0x80 | 0x36);
    check_for_weird_win95_keyboard_problem();
    EXPECT_TRUE(take_all().empty());
}

TEST(get_scan_code_from_vcode, knows_the_standard_keys)
{
    // Two virtual codes may share a scan code, as 0x68 and 0x26 do with 72. An unknown code gives
    // 0, and so does 300, which is beyond one byte.
    struct { uint32_t vk; int32_t scan; } cases[] = {
        {'A', 30}, {'0', 11}, {'1', 2}, {0x65, 76}, {0x68, 72}, {0x26, 72}, {0x7B, 88},
        {0x90, 69}, {0xFF, 0}, {300, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(get_scan_code_from_vcode(c.vk), c.scan) << c.vk;
}

} // namespace
