// tests/library/system/thread_drawing_test.cpp
// The scheduler gives every drawing thread its own active screen, 2D transform and clip extent.
#include <gtest/gtest.h>

#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"
#include "library/system/thread.h"

using namespace skarn;

namespace {

screen_record* screen_a;
screen_record* screen_b;
int32_t other_done;
int32_t other_rounds;
int32_t other_wrong;

// Draws one pixel through the transform, as a display does symbol by symbol.
void plot(int32_t x, int32_t y, uint16_t colour)
{
    int32_t sx, sy;
    transform_2d_point(x, y, &sx, &sy);
    fill_rgb_block(colour, 1, sy, 1, sx);
}

void other_thread()
{
    set_active_screen(screen_b);
    set_2d_viewport_and_window(5, 6, 50, 40, -100, -100, 100, 100);
    set_2d_rotation(0x40000000);
    set_screen_extent(7, 8, 30, 20);
    for (int i = 0; i < 20; i++) {
        yield();
        other_rounds++;
        bool right = get_active_screen() == screen_b && screen_buffer == screen_b->pixels && screen_width == 64
                  && viewport_x_min_2d == 5 && window_x_max_2d == 100 && theta_2d == 0x40000000u
                  && screen_x_min == 7 && screen_y_max == 20;
        other_wrong += !right;
        plot(0, 0, 0xBBBB);
    }
    other_done = 1;
}

} // namespace

TEST(thread_drawing, two_threads_keep_their_own_screen_viewport_and_clip_across_yields)
{
    initialise_trig_tables();
    create_system_thread();
    screen_a = create_screen(320, 200);
    screen_b = create_screen(64, 48);
    set_active_screen(screen_a);
    set_2d_viewport_and_window(0, 0, 320, 200, -1000, -1000, 1000, 1000);
    set_screen_extent(1, 2, 300, 190);
    create_thread("Other", other_thread, 0);

    int32_t rounds = 0, wrong = 0;
    while (!other_done) {
        yield();
        rounds++;
        bool right = get_active_screen() == screen_a && screen_buffer == screen_a->pixels && screen_width == 320
                  && viewport_x_max_2d == 319 && window_x_max_2d == 1000 && theta_2d == 0
                  && screen_x_min == 1 && screen_y_max == 190;
        wrong += !right;
        plot(1000, 1000, 0xAAAA);
    }
    EXPECT_GE(rounds, 10);
    EXPECT_EQ(other_rounds, 20);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(other_wrong, 0);
    // Each drew on its own screen only: the top right corner of A, the middle of B's viewport.
    EXPECT_EQ(screen_a->pixels[319], 0xAAAA);
    int32_t sx = 29, sy = 26;      // the window centre of B
    EXPECT_EQ(screen_b->pixels[sy * 64 + sx], 0xBBBB);
    EXPECT_EQ(screen_a->pixels[sy * 320 + sx], 0);
}
