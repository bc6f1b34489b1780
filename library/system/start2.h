// library/system/start2.h
#pragma once
#include <cstdint>

namespace skarn {

// The application record, cleared at entry.
struct app_globals_record {
    void* instance;
    void* main_window;
    char class_name[30];
    char title[30];
    char menu_name[30];
};
extern app_globals_record app_globals;

// Flags of the window thread; one writer each, polled by the other threads through read_flag.
extern int32_t app_running;               // 1 while the message pump runs
extern int32_t app_active;                // 1 while the main window is the active window
extern int32_t minimised;                 // 1 while the main window is minimised
extern int32_t application_active;        // the last WM_ACTIVATEAPP state; initially 1
extern int32_t application_active_count;  // 0 until the first activation, then 1
extern int32_t done;                      // completion word of requests to the window thread

extern double sys_perf_freq;              // performance-counter counts per second

// Set from the display mode by setup_legacy_globals.
extern int32_t video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max;

// Requests to the window thread, posted as WM_USER with the request in wParam. The poster of
// request_enumerate_displays or request_release_displays clears done first and sleeps on it;
// request_configuration_program is over once app_active is 1 again.
enum window_request : uint32_t {
    request_hide_cursor = 0,            // ShowCursor(FALSE) until the count is below zero
    request_display_mode = 5,           // DisplayModeCallBack, then ++*(int32_t*)lparam
    request_enumerate_displays = 6,     // EnumDirectDrawObjects, then done = 1
    request_release_displays = 7,       // FreeDDObjects, then done = 1
    request_configuration_program = 8,  // app_active = 0, then the configuration program
};

// Any thread: queues the request for the window procedure.
void post_window_request(window_request request, intptr_t lparam = 0);

// The program that request_configuration_program starts with the arguments "in" "game".
void set_configuration_program(const char* path);
const char* configuration_program();

int WinMain(void* instance, void* previous_instance, const char* command_line, int show_state);
int WinInit(void* instance, int show_state);
intptr_t WindowProc(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void start_application();
[[noreturn]] void end_application();
void install_lib32();
void setup_legacy_globals();
void UpdateSystemParams();
void return_to_text_mode();

// The game's start-up, defined by the game: run on the application thread once the sound
// device is up; it hands its logical thread over for good at the end and never returns.
[[noreturn]] void application_main();

} // namespace skarn
