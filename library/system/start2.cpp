// library/system/start2.cpp
#include "library/system/start2.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/ddraw.h"
#include "library/maths/trig.h"
#include "library/sound/dsound.h"
#include "library/system/thread.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/timer.h"
#include "library/ui/repaint.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace skarn {

// Process entry, the window thread's message pump and the shutdown path. WinMain creates the
// window and timer, starts a second OS thread for start_application, then feeds window messages to
// WindowProc. WindowProc publishes window state through store_flag, so logical threads sleeping on
// those words wake, and it carries out requests that other threads queue with post_window_request.
// WM_DESTROY stops the logical threads and ends the process through end_application.
app_globals_record app_globals;
int32_t app_running;
int32_t app_active;
int32_t minimised;
int32_t application_active = 1;
int32_t application_active_count;
int32_t done;
double sys_perf_freq;
int32_t video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max;

// Empty until a path is set or configuration_program fills in the default beside the program.
static std::string config_program;

void post_window_request(window_request request, intptr_t lparam)
{
    platform::post_message(platform::WM_USER, request, lparam);
}

void set_configuration_program(const char* path) { config_program = path; }

// The pointer belongs to config_program and goes stale when set_configuration_program stores
// another path.
const char* configuration_program()
{
    if (config_program.empty())
        config_program = std::string(platform::program_folder()) + "skarn-config";
    return config_program.c_str();
}

// The mouse device signals every movement and button change on the window thread.
static void mouse_event_fired()
{
    update_dinput_mouse();
    windows_mouse_move(dinput_getmousedeltax(), dinput_getmousedeltay());
}

static void application_thread(void*)
{
    start_application();
}

int WinMain(void* instance, void*, const char*, int show_state)
{
    std::memset(&app_globals, 0, sizeof app_globals);
    if (!WinInit(instance, show_state))
        return 0;
    platform::set_mouse_notification(mouse_event_fired);
    if (!platform::create_os_thread(application_thread, nullptr, 0)) {
        platform::message_box(app_globals.title, "Cannot start the application thread");
        exit_program(1);
    }
    store_flag(app_running, 1);
    platform::message m;
    while (read_flag(app_running)) {
        // Sleeps until something arrives, then the inner loop drains the queue before app_running
        // is tested again.
        platform::wait_message();
        while (platform::peek_message(&m))
            WindowProc(app_globals.main_window, m.message, m.wparam, m.lparam);
    }
    return 1;
}

int WinInit(void* instance, int)
{
    app_globals.instance = instance;
    std::strcpy(app_globals.class_name, "Skarn Class");
    std::strcpy(app_globals.title, "Skarn SuperTarsel");
    std::strcpy(app_globals.menu_name, app_globals.title);
    if (!platform::create_main_window(app_globals.title))
        return 0;
    // The record's own address serves as a non-null window handle; WindowProc ignores that
    // argument.
    app_globals.main_window = &app_globals;
    if (!initialise_windows_timer())
        debug_log_fatal_long("No timer!", "\\library\\system\\start2", 221);
    platform::show_main_window();
    return 1;
}

// The configuration program has ended or could not start: the window becomes active again,
// which the front end waits for.
static void reactivate(void*)
{
    platform::raise_main_window();
    // The 1 in wparam takes the activation branch directly, which sets app_active back to 1.
    WindowProc(app_globals.main_window, platform::WM_ACTIVATE, 1, 0);
}

// Passes the work to the window thread, where WindowProc belongs. Both arguments are ignored, so
// the window is reactivated however the program ended.
static void configuration_program_ended(int, int)
{
    platform::run_on_window_thread(reactivate, nullptr, false);
}

static void start_configuration_program()
{
    const char* path = configuration_program();
    const char* argv[] = {path, "in", "game", nullptr};
    int pid = platform::spawn_program(path, argv);
    if (!pid) {
        std::fprintf(stderr, "skarn: cannot start the configuration program %s\n", path);
        // Already on the window thread here, so the call is direct; without it a thread waiting
        // for app_active would wait on.
        reactivate(nullptr);
        return;
    }
    platform::watch_program(pid, configuration_program_ended);
}

intptr_t WindowProc(void*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    switch (message) {
    case platform::WM_DESTROY:
        store_flag(app_running, 0);
        store_flag(app_active, 0);
        // The display objects and everything the exit handlers free are in use by the
        // logical threads until they stop.
        hold_all_threads();
        FreeDDObjects();
        // Does not return, so control cannot fall into the WM_ACTIVATE case.
        end_application();
    case platform::WM_ACTIVATE:
        // The low word holds the activation state and the high word the minimised state:
        // 0x00200000 counts as deactivation although wparam is nonzero.
        if (wparam & 0xFFFF) {
            repaint_area(0, 0, video_screen_width, video_screen_height, 0);
            if (read_flag(mouse_device))
                dinput_acquire_mouse();
            if (DDrawInstalled())
                RestoreSurfaces();
            if (read_flag(sound_installed))
                restore_sounds();
            // Stored last, so a thread that sees 1 finds the surfaces and sounds already restored.
            store_flag(app_active, 1);
        } else {
            store_flag(app_active, 0);
        }
        return 0;
    case platform::WM_SIZE:
        store_flag(minimised, wparam == platform::SIZE_MINIMIZED);
        return 0;
    case platform::WM_ACTIVATEAPP:
        if (wparam) {
            if (read_flag(application_active_count) == 0)
                store_flag(application_active_count, 1);
            // store_flag also wakes this word, on which hold_while_inactive blocks, so the held
            // thread need not sit out its 100 ms wait.
            store_flag(application_active, static_cast<int32_t>(wparam));
        } else {
            pause_all_library_sound();
            store_flag(application_active, 0);
        }
        return 0;
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
        windows_keydown(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam));
        return 0;
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP:
        windows_keyup(static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam));
        return 0;
    case platform::WM_USER:
        switch (wparam) {
        case request_hide_cursor:
            // ShowCursor returns the new display count: from 1 the calls give 0, then -1, which
            // ends the loop.
            while (platform::show_cursor(false) >= 0) {}
            break;
        case request_display_mode:
            DisplayModeCallBack();
            // lparam is the address of the poster's counter, which must stay valid until this
            // runs; zero means no one is counting.
            if (lparam)
                (*reinterpret_cast<int32_t*>(lparam))++;
            break;
        case request_enumerate_displays:
            EnumDirectDrawObjects();
            // Set after the work, so the sleeping poster wakes to a finished list. A 1 left from
            // an earlier request would end its sleep early, hence the clearing before posting.
            store_flag(done, 1);
            break;
        case request_release_displays:
            FreeDDObjects();
            store_flag(done, 1);
            break;
        case request_configuration_program:
            // Must precede the start: a failed start sets app_active to 1 before returning, and
            // clearing it afterwards would lose that.
            store_flag(app_active, 0);
            start_configuration_program();
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

void start_application()
{
    if (!initialise_direct_sound()) {
        // The game cannot run without sound: say so rather than leave an empty window.
        platform::message_box(app_globals.title, "No sound device");
        exit_program(1);
    }
    application_main();
}

void end_application()
{
    platform::trace("window destroyed, running the exit handlers");
    platform::destroy_main_window();
    // Returns at once when WM_DESTROY has already held the threads.
    hold_all_threads();
    // The handlers run before sound and timer are shut down, so they can still use both.
    do_registered_exits();
    deinitialise_direct_sound();
    deinitialise_windows_timer();
    exit_program(0);
}

void install_lib32()
{
    install_debug_log();
    install_timer();
    // Turns the calling OS thread into logical thread 0 and starts Idle; the steps below run under
    // the scheduler.
    create_system_thread();
    initialise_joysticks();
    register_exit(return_to_text_mode);
    set_preferences_filename("prefs.cfg");
    initialise_maths_library();
    UpdateSystemParams();
}

void setup_legacy_globals()
{
    video_screen_x_min = 0;
    video_screen_y_min = 0;
    // The maxima are inclusive: a width of 640 gives 639 here and 640 in video_screen_width. These
    // are copies, so a mode change needs another call.
    video_screen_x_max = DDGet_Width() - 1;
    video_screen_y_max = DDGet_Height() - 1;
    video_screen_width = DDGet_Width();
    video_screen_height = DDGet_Height();
}

void UpdateSystemParams()
{
    using period = std::chrono::steady_clock::period;
    // The period is seconds per tick as a fraction, so its inverse is ticks per second:
    // 1/1000000000 gives 1e9.
    sys_perf_freq = static_cast<double>(period::den) / static_cast<double>(period::num);
}

void return_to_text_mode() {}

} // namespace skarn
