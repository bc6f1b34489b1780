// platform/mouse.cpp
#include "platform/mouse.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "platform/display.h"
#include "platform/window.h"

namespace platform {

static bool relative_wanted = true;
// Opened and closed by the logical threads, looked at by the window thread.
static std::atomic<bool> opened;
static std::atomic<void (*)()> notification;
// Window thread only: the events arrive there and the notification reads there.
static int32_t moved_x, moved_y, wheel;
static uint8_t button_bytes[4];
// The system pointer in display pixels; the game's pointer starts at the centre of the
// 640 x 480 display, so the first movement brings it to the system pointer.
static int32_t last_x = 320, last_y = 240;

void set_mouse_relative(bool relative) { relative_wanted = relative; }

int open_mouse()
{
    opened = true;
    acquire_mouse();
    return 1;
}

// The capture ends with the window; exit handlers may run on any thread, so no SDL call here.
void close_mouse()
{
    opened = false;
    notification = nullptr;
}

bool mouse_open() { return opened; }

static void take_pointer(void*)
{
    // The dummy driver has no relative mode; movements still arrive as plain motion.
    if (relative_wanted && main_sdl_window())
        SDL_SetRelativeMouseMode(SDL_TRUE);
}

void acquire_mouse()
{
    if (opened)
        run_on_window_thread(take_pointer, nullptr, false);
}

void set_mouse_notification(void (*notify)()) { notification = notify; }

void read_mouse(mouse_state* state)
{
    state->dx = moved_x;
    state->dy = moved_y;
    state->dz = wheel;
    for (int i = 0; i < 4; i++)
        state->buttons[i] = button_bytes[i];
    moved_x = moved_y = wheel = 0;
}

static int button_index(uint8_t sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

bool translate_mouse_event(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (relative_wanted) {
            moved_x += e.motion.xrel;
            moved_y += e.motion.yrel;
        } else {
            // The pointer follows the system pointer: movements in display pixels. A point in
            // the bars beside or above the picture is held at the picture's edge, as the game
            // holds its pointer, so that the two never part.
            int32_t x, y;
            if (!window_to_display(e.motion.x, e.motion.y, &x, &y)) {
                moved_x += e.motion.xrel;
                moved_y += e.motion.yrel;
                break;
            }
            surface_memory picture = display_surface_memory(surface_id::front);
            if (picture.width > 0 && picture.height > 0) {
                x = std::clamp(x, 0, picture.width - 1);
                y = std::clamp(y, 0, picture.height - 1);
            }
            moved_x += x - last_x;
            moved_y += y - last_y;
            last_x = x;
            last_y = y;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int i = button_index(e.button.button);
        if (i < 0)
            return true;
        button_bytes[i] = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        break;
    }
    case SDL_MOUSEWHEEL:
        wheel += e.wheel.y * 120;
        break;
    default:
        return false;
    }
    void (*notify)() = notification.load();
    if (opened.load() && notify)
        notify();
    return true;
}

} // namespace platform
