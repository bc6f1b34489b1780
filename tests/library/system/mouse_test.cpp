// tests/library/system/mouse_test.cpp
#include "library/system/mouse.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "library/graphics/ddraw.h"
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
            // The update has to come first: it collects the pending movement that the two delta
            // calls then report.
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
    // Only the relative movement is filled in. The pointer's position is the sum of such steps,
    // held inside the mouse area.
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
    // 5 - 20 would be -15, so the pointer stops at the left limit.
    move(-20, 0);
    EXPECT_EQ(emulated_mouse_x, 0);
    set_mouse_area(10, 10, 200, 200);
    EXPECT_EQ(mouse_clipped, 1);
    move(1000, -1000);
    // The limits are inclusive: the pointer can stand on 200 itself, and on 10 at the top.
    EXPECT_EQ(emulated_mouse_x, 200);
    EXPECT_EQ(emulated_mouse_y, 10);
    EXPECT_EQ(db_16bit.mouse_x, 200);
    EXPECT_EQ(db_16bit.mouse_moved, 1);
    auto events = take_all_events();
    ASSERT_EQ(events.size(), 1u);     // moves merge into the latest
    EXPECT_EQ(events[0].type, 2);
    EXPECT_EQ(events[0].x, 200);
}

TEST_F(mouse, a_placed_pointer_keeps_to_the_mouse_area_even_past_the_display)
{
    int32_t w = DDGet_Width(), h = DDGet_Height();
    // The area decides, not the display: with y_max 1000 a y of 900 is kept even where the display
    // ends sooner, while x 5 is pulled to the only column, 0. An area given as w by h reaches one
    // past the last pixel, so there the pointer stops at w - 1 and h - 1.
    struct { int32_t x_min, y_min, x_max, y_max; int32_t x, y; int32_t expected_x, expected_y; } cases[] = {
        {0, 0, 0, 1000, 5, 900, 0, 900},            // a scroll bar's range below the display's last row
        {0, 0, 0, 1000, 0, 2000, 0, 1000},
        {0, 10, 0, 99, 0, 3, 0, 10},
        {0, 0, w, h, w + 50, h + 50, w - 1, h - 1},  // the whole display: kept on it
        {0, 0, w - 1, h - 1, -5, -5, 0, 0},
    };
    for (auto c : cases) {
        set_mouse_area(c.x_min, c.y_min, c.x_max, c.y_max);
        set_mouse_position(c.x, c.y);
        EXPECT_EQ(emulated_mouse_x, c.expected_x) << c.x << ", " << c.y;
        EXPECT_EQ(emulated_mouse_y, c.expected_y) << c.x << ", " << c.y;
    }
    // The area is global and would limit the pointer in later tests too.
    reset_mouse_area();
}

TEST_F(mouse, a_press_without_a_move_is_a_button_change_and_none_is_lost)
{
    set_mouse_position(30, 40);
    button(SDL_BUTTON_LEFT, true);
    // A press leaves the moved flag alone, so a redraw of the pointer is not asked for when it has
    // stayed in place.
    EXPECT_EQ(db_16bit.mouse_moved, 0);
    button(SDL_BUTTON_LEFT, false);
    button(SDL_BUTTON_RIGHT, true);
    auto events = take_all_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, 3);
    // z holds the buttons that are down after the change, not the one that changed: 1 for left, 0
    // once it is up, then 2 for right. The position goes with it in x and y.
    EXPECT_EQ(events[0].z, 1);
    EXPECT_EQ(events[0].x, 30);
    EXPECT_EQ(events[0].y, 40);
    EXPECT_EQ(events[1].z, 0);
    EXPECT_EQ(events[2].z, 2);
}

TEST(mouse_notify, is_told_the_movement_and_buttons)
{
    // Static, because a lambda can become a plain function pointer only if it captures nothing.
    static int32_t seen[3];
    set_mouse_notify_function([](int32_t dx, int32_t dy, int32_t b) {
        seen[0] = dx;
        seen[1] = dy;
        seen[2] = b;
    });
    reset_dinput_mouse();
    set_mouse_area(0, 0, 639, 479);
    // Called directly, without window or device, so the function is told exactly these steps.
    windows_mouse_move(7, -3);
    EXPECT_EQ(seen[0], 7);
    EXPECT_EQ(seen[1], -3);
    EXPECT_EQ(seen[2], 0);
    // Taken out again, so that movements in later tests do not call into this one.
    set_mouse_notify_function(nullptr);
}

} // namespace

// ---- The pointer on the visible buffer ----

#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "tests/support/display_setup.h"

namespace {

class pointer : public testing::Test {
protected:
    // The order matters: the data path and the display come first, since the pointer's bitmaps and
    // the visible buffer depend on them.
    void SetUp() override
    {
        register_read_only_path(SKARN_TEST_DATA);
        test_support::set_up_display();
        create_conv_table();
        install_mouse();
        // A known picture on the visible buffer.
        ASSERT_EQ(FakeOldScreenFrontBuffer(), 1);
        // Neighbouring pixels differ in both directions, so a background restored one pixel off
        // shows up. At 640 x 480 the largest value is 639 * 7 + 479 * 13 = 10700, which fits in 16
        // bits.
        for (int32_t y = 0; y < screen_height; y++)
            for (int32_t x = 0; x < screen_width; x++)
                screen_line_start[y][x] = static_cast<uint16_t>(x * 7 + y * 13);
        // screen_line_start refers to the visible buffer only between the two calls, so each
        // successful start needs this end.
        EndFakeOldScreenFrontBuffer();
    }

    // Copies the picture row by row, as the rows need not follow each other without a gap in
    // memory. If the buffer cannot be reached the result is empty.
    static std::vector<uint16_t> front()
    {
        std::vector<uint16_t> out;
        if (!FakeOldScreenFrontBuffer())
            return out;
        for (int32_t y = 0; y < screen_height; y++)
            out.insert(out.end(), screen_line_start[y], screen_line_start[y] + screen_width);
        EndFakeOldScreenFrontBuffer();
        return out;
    }

    // Leaves the position and the flag as a real movement would, then draws at once, so that the
    // next look at the buffer shows the new place.
    static void move_to(int32_t x, int32_t y)
    {
        db_16bit.mouse_x = static_cast<int16_t>(x);
        db_16bit.mouse_y = static_cast<int16_t>(y);
        db_16bit.mouse_moved = 1;
        update_mouse_pointer();
    }
};

TEST_F(pointer, off_twice_and_on_once_stays_hidden)
{
    auto before = front();
    mouse_on();
    EXPECT_EQ(mouse_has_been_saved, 1);
    EXPECT_NE(front(), before);
    mouse_off();
    mouse_off();
    mouse_on();
    // The calls are counted: 1, 0, -1 and back to 0, and the pointer shows only above 0. If the
    // count stopped at 0, the last call would bring the pointer back.
    EXPECT_EQ(mouse_on_count, 0);
    EXPECT_EQ(mouse_has_been_saved, 0);
    EXPECT_EQ(front(), before);
}

TEST_F(pointer, the_3d_pointer_draws_the_arrow_bitmap_skipping_white)
{
    set_mouse_pointer(mp_3d);
    EXPECT_EQ(mouse_num, 0);
    mouse_on();
    move_to(100, 50);
    auto shown = front();
    const mouse_shape& arrow = mice[0];
    ASSERT_NE(arrow.screen, nullptr);
    uint16_t white = GetRGBColour(255, 255, 255);
    int drawn = 0;
    for (int32_t y = 0; y < arrow.height; y++)
        for (int32_t x = 0; x < arrow.width; x++) {
            // A row of the bitmap takes width plus modulo pixels in memory, of which only width
            // belong to the picture.
            uint16_t p = arrow.screen->pixels[y * (arrow.screen->width + arrow.screen->modulo) + x];
            // White is see-through, so the background formula of the fixture must still hold
            // there: the bitmap's first pixel lies over 100 * 7 + 50 * 13 = 1350.
            uint16_t expected = p == white ? static_cast<uint16_t>((100 + x) * 7 + (50 + y) * 13) : p;
            EXPECT_EQ(shown[(50 + y) * 640 + 100 + x], expected) << x << "," << y;
            drawn += p != white;
        }
    // An all-white bitmap would pass the comparison above without anything being drawn.
    EXPECT_GT(drawn, 20);
}

TEST_F(pointer, at_the_right_edge_only_visible_columns_are_touched_and_restored)
{
    auto before = front();
    set_mouse_pointer(mp_move);       // 19 x 19 about its centre
    mouse_on();
    move_to(636, 470);
    auto shown = front();
    EXPECT_NE(shown, before);
    // In memory the pixel after the end of a row is the start of the next, so columns drawn past
    // the right edge would turn up here.
    for (int32_t y = 0; y < 480; y++)  // nothing wrapped onto the left edge
        EXPECT_EQ(shown[y * 640], before[y * 640]) << y;
    // The centre of 19 is 9, so the pointer starts at column 627 and would reach 645; only 627 to
    // 639 are visible. Its rows, 461 to 479, just fit.
    EXPECT_EQ(lastmx, 636 - 9);
    move_to(300, 200);                // the old place is restored as it was
    auto moved = front();
    // This block takes in the whole visible part of the old pointer with some margin around it.
    for (int32_t y = 450; y < 480; y++)
        for (int32_t x = 600; x < 640; x++)
            EXPECT_EQ(moved[y * 640 + x], before[y * 640 + x]) << x << "," << y;
    mouse_off();
    EXPECT_EQ(front(), before);
}

} // namespace
