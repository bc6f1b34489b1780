// tests/support/sdl_road.h
// Input on the road a player's mouse and keyboard take: an SDL event, the window procedure, the
// event queue, the Object Manager thread; each step waits until the scheduler has nothing left
// to do.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/window.h"

namespace sdl_road {

// Hands what the window got to the window procedure.
inline void pump()
{
    platform::message m;
    while (platform::peek_message(&m))
        skarn::WindowProc(nullptr, m.message, m.wparam, m.lparam);
}

// Until the Object Manager has handled everything queued and the scheduler found nothing to do.
inline void settle()
{
    pump();
    skarn::has_been_idle = 0;
    skarn::sleep_on_idle();
}

inline void inject(const SDL_Event& e)
{
    platform::inject_event(e);
    settle();
}

// Where the test has moved the pointer to: SDL gives relative movement.
inline int32_t pointer_x, pointer_y;

inline void move_to(int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = x - pointer_x;
    e.motion.yrel = y - pointer_y;
    pointer_x = x;
    pointer_y = y;
    inject(e);
}

inline void button(uint8_t which, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    inject(e);
}

inline void key(SDL_Scancode scan_code, bool down, uint16_t mod = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scan_code;
    e.key.keysym.mod = mod;
    inject(e);
}

} // namespace sdl_road
