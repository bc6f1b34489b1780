// tests/platform/mouse_test.cpp
#include "platform/mouse.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/display.h"
#include "platform/window.h"

using namespace platform;

// A 640 x 480 picture in a window of 900 x 400: bars of 183 pixels either side of a picture
// 533 pixels wide. The system pointer, moved into a bar and back, stays over the game's pointer,
// which sums the movements and holds itself inside the picture as the game does.
TEST(absolute_mouse, follows_the_system_pointer_through_the_letterbox_and_holds_at_the_edges)
{
    set_windowed(true);
    ASSERT_EQ(create_main_window("mouse test"), 1);
    show_main_window();
    ASSERT_EQ(create_display_surfaces(640, 480, 0x07E0, false), display_ok);
    SDL_SetWindowSize(main_sdl_window(), 900, 400);
    message m;
    while (peek_message(&m)) {}
    SDL_RenderPresent(main_renderer());
    int w = 0, h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(main_renderer(), &w, &h), 0);
    if (w != 900 || h != 400)
        GTEST_SKIP() << "the video driver keeps the window at " << w << " x " << h;
    set_mouse_relative(false);
    open_mouse();
    int32_t game_x = 320, game_y = 240;
    auto move_to = [&](int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        translate_mouse_event(e);
        mouse_state s;
        read_mouse(&s);
        game_x = std::clamp(game_x + s.dx, 0, 639);
        game_y = std::clamp(game_y + s.dy, 0, 479);
    };
    struct { int32_t x, y, picture_x, picture_y; } path[] = {
        {450, 200, 320, 240},   // the middle
        {40, 200, 0, 240},      // in the left bar: held at the left edge
        {450, 200, 320, 240},   // back: under the system pointer again
        {890, 399, 639, 478},   // the right bar's bottom corner: the last row is 478.8 down
        {717, 0, 639, 0},       // the picture's top right
        {183, 399, 0, 478},     // its bottom left
        {450, 200, 320, 240},
    };
    for (auto p : path) {
        move_to(p.x, p.y);
        EXPECT_EQ(game_x, p.picture_x) << "window " << p.x << ", " << p.y;
        EXPECT_EQ(game_y, p.picture_y) << "window " << p.x << ", " << p.y;
    }
    close_mouse();
    display_window_closing();
    destroy_main_window();
}
