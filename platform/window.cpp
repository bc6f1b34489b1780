// platform/window.cpp
#include "platform/window.h"

#include "platform/display.h"
#include "platform/joystick.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

static backend_kind chosen_backend = backend_kind::headless;
static bool windowed_mode;
static SDL_Window* main_window;
static SDL_Renderer* main_renderer_;    // made when the window is shown
static std::thread::id window_thread_id;
// Looked at from every thread; the window thread stays the window thread after the window has
// gone (the exit handlers run there).
static std::atomic<bool> window_thread_known;
static std::atomic<bool> window_exists;
static uint32_t post_event_type;          // SDL user event carrying a posted message
static uint32_t run_event_type;           // SDL user event carrying a routine to run
static bool window_active;
static int cursor_count;
static std::deque<message> translated;    // window thread only

// The headless wait: SDL's dummy driver can only poll, so the window thread sleeps here
// until something is pushed for it.
static std::mutex wake_lock;
static std::condition_variable wake_signal;
static bool wake_pending;

static void wake_window_thread()
{
    std::lock_guard<std::mutex> hold(wake_lock);
    wake_pending = true;
    wake_signal.notify_one();
}

static void push(SDL_Event& e)
{
    SDL_PushEvent(&e);
    if (chosen_backend == backend_kind::headless)
        wake_window_thread();
}

static std::mutex box_lock;
static int box_count;
static char box_text[1024];

struct run_request {
    void (*routine)(void*);
    void* argument;
    bool wait;
    std::mutex lock;
    std::condition_variable cv;
    bool finished;
};

void select_backend(backend_kind kind) { chosen_backend = kind; }
backend_kind backend() { return chosen_backend; }
void set_windowed(bool w) { windowed_mode = w; }
bool windowed() { return windowed_mode; }

bool is_window_thread()
{
    return window_thread_known.load() && std::this_thread::get_id() == window_thread_id;
}

// SDL's drivers that draw into memory only.
static bool shows_a_window(const char* video_driver)
{
    if (!video_driver)
        return false;
    for (const char* invisible : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(video_driver, invisible) == 0)
            return false;
    return true;
}

int create_main_window(const char* title)
{
    // Headless means no window whatever the environment asks of SDL; the sound unit lets
    // SDL_AUDIODRIVER choose another sound driver (the tests record through "disk").
    if (chosen_backend == backend_kind::headless) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (chosen_backend == backend_kind::sdl)
            std::fprintf(stderr, "skarn: no display found (%s); --headless runs without one\n", SDL_GetError());
        else
            std::fprintf(stderr, "skarn: cannot start the video system: %s\n", SDL_GetError());
        return 0;
    }
    // Where no display answers, SDL may fall back to a driver that draws into memory only: the
    // game would run with nothing to see.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (chosen_backend == backend_kind::sdl && !shows_a_window(driver)) {
        std::fprintf(stderr, "skarn: no display found (SDL's %s video driver shows no window); --headless "
                             "runs without one\n", driver ? driver : "unknown");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 0;
    }
    trace("video driver %s", driver);
    post_event_type = SDL_RegisterEvents(2);
    if (post_event_type == static_cast<uint32_t>(-1)) {
        std::fprintf(stderr, "skarn: no room for the window's own events\n");
        return 0;
    }
    run_event_type = post_event_type + 1;

    SDL_DisplayMode desktop{};
    int w = 640, h = 480;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        w = desktop.w;
        h = desktop.h;
    }
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (windowed_mode) {
        w = 1024 < w ? 1024 : w;
        h = 768 < h ? 768 : h;
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    main_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!main_window) {
        std::fprintf(stderr, "skarn: cannot create the window: %s\n", SDL_GetError());
        return 0;
    }
    window_thread_id = std::this_thread::get_id();
    window_thread_known.store(true);
    window_exists.store(true);
    SDL_StopTextInput();    // keys arrive as key messages only
    return 1;
}

static void set_active(bool active)
{
    if (active == window_active)
        return;
    window_active = active;
    if (!active)
        lose_display_surfaces();
    if (active) {
        queue_message(WM_ACTIVATEAPP, 1, 0);
        queue_message(WM_ACTIVATE, 1, 0);
    } else {
        queue_message(WM_ACTIVATE, 0, 0);
        queue_message(WM_ACTIVATEAPP, 0, 0);
    }
}

void show_main_window()
{
    if (!main_window)
        return;
    SDL_ShowWindow(main_window);
    if (!main_renderer_)
        main_renderer_ = SDL_CreateRenderer(main_window, -1, 0);
    if (main_renderer_) {
        SDL_SetRenderDrawColor(main_renderer_, 0, 0, 0, 255);
        SDL_RenderClear(main_renderer_);
        SDL_RenderPresent(main_renderer_);
        trace("first frame shown");
        display_window_shown();
    }
    // A shown window is activated; the dummy driver reports no focus, so say it here.
    if (chosen_backend == backend_kind::headless)
        set_active(true);
}

void destroy_main_window()
{
    window_exists.store(false);
    display_window_closing();
    if (main_renderer_)
        SDL_DestroyRenderer(main_renderer_);
    main_renderer_ = nullptr;
    if (main_window)
        SDL_DestroyWindow(main_window);
    main_window = nullptr;
}

SDL_Window* main_sdl_window() { return main_window; }
SDL_Renderer* main_renderer() { return main_renderer_; }

void raise_main_window()
{
    if (main_window)
        SDL_RaiseWindow(main_window);
}

void queue_message(uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    translated.push_back(message{msg, wparam, lparam});
}

static void finish_request(run_request* request)
{
    request->routine(request->argument);
    if (!request->wait) {
        delete request;
        return;
    }
    std::lock_guard<std::mutex> hold(request->lock);
    request->finished = true;
    request->cv.notify_all();
}

static void translate(const SDL_Event& e)
{
    if (e.type == post_event_type) {
        queue_message(static_cast<uint32_t>(e.user.code),
                      reinterpret_cast<uintptr_t>(e.user.data1),
                      reinterpret_cast<intptr_t>(e.user.data2));
        return;
    }
    if (e.type == run_event_type) {
        finish_request(static_cast<run_request*>(e.user.data1));
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        queue_message(WM_DESTROY, 0, 0);
        return;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: set_active(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            queue_message(WM_SIZE, SIZE_MINIMIZED, 0);
            set_active(false);
            break;
        case SDL_WINDOWEVENT_RESTORED: queue_message(WM_SIZE, SIZE_RESTORED, 0); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: present_display(); break;
        default: break;
        }
        return;
    default:
        if (!translate_key_event(e) && !translate_mouse_event(e))
            translate_joystick_event(e);
        return;
    }
}

void wait_message()
{
    if (!translated.empty())
        return;
    SDL_Event e;
    if (chosen_backend == backend_kind::headless) {
        // The time limit lets a pending quit signal turn into an event.
        std::unique_lock<std::mutex> hold(wake_lock);
        wake_signal.wait_for(hold, std::chrono::milliseconds(100), [] { return wake_pending; });
        wake_pending = false;
        return;
    }
    if (SDL_WaitEventTimeout(&e, 100))
        translate(e);
}

int peek_message(message* m)
{
    SDL_Event e;
    while (translated.empty() && SDL_PollEvent(&e))
        translate(e);
    if (translated.empty())
        return 0;
    *m = translated.front();
    translated.pop_front();
    return 1;
}

void inject_event(const SDL_Event& event)
{
    SDL_Event copy = event;
    push(copy);
}

void post_message(uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    SDL_Event e{};
    e.type = post_event_type;
    e.user.code = static_cast<int32_t>(msg);
    e.user.data1 = reinterpret_cast<void*>(wparam);
    e.user.data2 = reinterpret_cast<void*>(lparam);
    push(e);
}

bool run_on_window_thread(void (*routine)(void*), void* argument, bool wait_done)
{
    if (is_window_thread()) {
        routine(argument);
        return true;
    }
    run_request* request = new run_request{routine, argument, wait_done, {}, {}, false};
    SDL_Event e{};
    e.type = run_event_type;
    e.user.data1 = request;
    if (SDL_PushEvent(&e) != 1) {
        delete request;
        return false;
    }
    if (chosen_backend == backend_kind::headless)
        wake_window_thread();
    if (!wait_done)
        return true;
    {
        std::unique_lock<std::mutex> hold(request->lock);
        request->cv.wait(hold, [request] { return request->finished; });
    }
    delete request;
    return true;
}

void (*subsystem_start_hook)(uint32_t flags);

struct subsystem_request {
    uint32_t flags;
    int started;
    char error[256];
};

static void start_subsystem_here(void* argument)
{
    auto* request = static_cast<subsystem_request*>(argument);
    if (subsystem_start_hook)
        subsystem_start_hook(request->flags);
    request->started = SDL_InitSubSystem(request->flags) == 0 ? 1 : 0;
    if (!request->started)
        std::snprintf(request->error, sizeof request->error, "%s", SDL_GetError());
}

int start_sdl_subsystem(uint32_t flags)
{
    subsystem_request request{flags, 0, "the window thread could not be asked"};
    if (!window_exists.load())
        start_subsystem_here(&request);
    else
        run_on_window_thread(start_subsystem_here, &request, true);
    if (!request.started)
        SDL_SetError("%s", request.error);
    return request.started;
}

int show_cursor(bool show)
{
    cursor_count += show ? 1 : -1;
    if (main_window)
        SDL_ShowCursor(cursor_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursor_count;
}

struct box_request {
    const char* caption;
    const char* text;
};

static void show_box(void* argument)
{
    auto* box = static_cast<box_request*>(argument);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, box->caption, box->text, main_window);
}

void message_box(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    {
        std::lock_guard<std::mutex> hold(box_lock);
        box_count++;
        std::snprintf(box_text, sizeof box_text, "%s", text);
    }
    if (chosen_backend == backend_kind::headless)
        return;
    if (!window_exists.load() || is_window_thread()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, main_window);
        return;
    }
    box_request box{caption, text};
    run_on_window_thread(show_box, &box, true);
}

int message_box_count()
{
    std::lock_guard<std::mutex> hold(box_lock);
    return box_count;
}

const char* last_message_box()
{
    std::lock_guard<std::mutex> hold(box_lock);
    return box_text;
}

} // namespace platform
