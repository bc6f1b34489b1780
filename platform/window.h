// platform/window.h
#pragma once
#include <cstdint>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace platform {

// Window messages, numbered as the window procedure knows them.
enum : uint32_t {
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,          // wparam SIZE_RESTORED or SIZE_MINIMIZED
    WM_ACTIVATE = 0x0006,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_MOUSEMOVE = 0x0200,
    WM_USER = 0x0400,
};
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1 };

struct message {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

// headless: SDL's dummy video and audio drivers, no window on any display; the window shows
// itself as active at once. sdl: the real window.
enum class backend_kind { headless, sdl };
void select_backend(backend_kind kind);     // before create_main_window
backend_kind backend();
void set_windowed(bool windowed);           // a normal window instead of the desktop full screen
bool windowed();

// Window thread only.
int create_main_window(const char* title);  // 1 on success
void show_main_window();
void destroy_main_window();
void raise_main_window();
SDL_Window* main_sdl_window();          // none before create_main_window
SDL_Renderer* main_renderer();          // made when the window is shown
bool is_window_thread();
void wait_message();                         // until a message may be waiting
int peek_message(message* m);                // 1 when one was taken

// Any thread.
void post_message(uint32_t msg, uintptr_t wparam, intptr_t lparam);

// The system cursor's display count: shown while it is 0 or more. Returns the new count.
int show_cursor(bool show);

// Written to stderr, and shown on the window thread unless headless (recorded instead).
void message_box(const char* caption, const char* text);
int message_box_count();
const char* last_message_box();

// Feeds an SDL event through the same path as one from the system (tests, headless).
void inject_event(const SDL_Event& event);

// For the input units that turn SDL events into window messages: queues a message for the window procedure, on the window thread.
void queue_message(uint32_t msg, uintptr_t wparam, intptr_t lparam);

// Requests the window thread runs: the routine is called there with the argument at the next
// message pump; wait_done blocks the caller until it has run (never on the window thread).
// False when the request could not be queued (the routine will not run).
bool run_on_window_thread(void (*routine)(void*), void* argument, bool wait_done);

// Starts SDL subsystems (SDL_INIT_ flags) on the window thread, which pumps their events, and
// waits for them; with no window (before it is made, after it has gone) on the caller's thread,
// the only one using SDL then. 1 on success; otherwise 0 with SDL's error text on this thread.
int start_sdl_subsystem(uint32_t flags);

// ---- Test hooks ----------------------------------------------------------------------------------

// Called, when set, on the thread that starts SDL subsystems, with their flags.
extern void (*subsystem_start_hook)(uint32_t flags);

} // namespace platform
