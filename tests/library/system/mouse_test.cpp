// tests/library/system/mouse_test.cpp
#include "library/system/mouse.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "library/system/dinput.h"
#include "library/system/start2.h"
#include "library/system/timer.h"
#include "platform/mouse.h"
#include "platform/window.h"
#include "tests/support/events.h"

using namespace skarn;

namespace {

// Mouse input travels the road a real mouse takes: SDL event on the window thread, the
// device's notification, the pointer and the event queue.
class mouse : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::create_main_window("mouse"), 1);
        platform::set_mouse_notification([] {
            update_dinput_mouse();
            windows_mouse_move(dinput_getmousedeltax(), dinput_getmousedeltay());
        });
        initiate_dinput_mouse();
        set_mouse_area(0, 0, 639, 479);
    }
    void TearDown() override { platform::destroy_main_window(); }

    static void pump()
    {
        platform::message m;
        while (platform::peek_message(&m))
            WindowProc(nullptr, m.message, m.wparam, m.lparam);
    }
    static void move(int dx, int dy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        platform::inject_event(e);
        pump();
    }
    static void button(uint8_t which, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        platform::inject_event(e);
        pump();
    }
};

TEST_F(mouse, movements_stop_at_the_limits)
{
    set_mouse_position(5, 100);
    move(-20, 0);
    EXPECT_EQ(emulated_mouse_x, 0);
    set_mouse_area(10, 10, 200, 200);
    EXPECT_EQ(mouse_clipped, 1);
    move(1000, -1000);
    EXPECT_EQ(emulated_mouse_x, 200);
    EXPECT_EQ(emulated_mouse_y, 10);
    EXPECT_EQ(db_16bit.mouse_x, 200);
    EXPECT_EQ(db_16bit.mouse_moved, 1);
    auto events = take_all_events();
    ASSERT_EQ(events.size(), 1u);     // moves merge into the latest
    EXPECT_EQ(events[0].type, 2);
    EXPECT_EQ(events[0].x, 200);
}

TEST_F(mouse, a_press_without_a_move_is_a_button_change_and_none_is_lost)
{
    set_mouse_position(30, 40);
    button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(db_16bit.mouse_moved, 0);
    button(SDL_BUTTON_LEFT, false);
    button(SDL_BUTTON_RIGHT, true);
    auto events = take_all_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, 3);
    EXPECT_EQ(events[0].z, 1);
    EXPECT_EQ(events[0].x, 30);
    EXPECT_EQ(events[0].y, 40);
    EXPECT_EQ(events[1].z, 0);
    EXPECT_EQ(events[2].z, 2);
}

TEST(mouse_notify, is_told_the_movement_and_buttons)
{
    static int32_t seen[3];
    set_mouse_notify_function([](int32_t dx, int32_t dy, int32_t b) {
        seen[0] = dx;
        seen[1] = dy;
        seen[2] = b;
    });
    reset_dinput_mouse();
    set_mouse_area(0, 0, 639, 479);
    windows_mouse_move(7, -3);
    EXPECT_EQ(seen[0], 7);
    EXPECT_EQ(seen[1], -3);
    EXPECT_EQ(seen[2], 0);
    set_mouse_notify_function(nullptr);
}

} // namespace
