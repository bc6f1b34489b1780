// tests/support/flight_harness.h
// Headless flights on the manual timer. A test writes a script of timer ticks and keys, starts
// the flight with do_takeoff as the menus do and reads back one trace line per frame.
//
// The script runs inside the flight: at each frame's top the entries up to and including the
// next ticks entry are played (keys first, then the frame's ticks), and in the blocking waits
// (pause, quit question) one entry is played whenever the event queue is empty. A flight whose
// script runs out at a frame's top ends after that frame, which is not traced; one whose script runs out in a wait
// fails the test and is let out of the wait, so a short script never hangs.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "library/system/event.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "source/avionics/viewmode.h"
#include "source/menus/gameflow.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/visual.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/war_zone_setup.h"

namespace flight_harness {

// One entry of the script.
struct entry {
    enum kind { ticks, key, action } what;
    int32_t value;                      // timer ticks (10 ms, two clock units each) or a key code
    std::function<void()> run;          // action: anything the test does at that point
};

// One frame as the loop left it after its flip.
struct trace_line {
    int32_t frame;
    int32_t frame_ticks;
    int32_t game_clock_time;
    double frame_time;
    int32_t delta_time;
    int32_t accelerated_time;
    std::vector<int32_t> model_deltas;  // delta_time of each flight-model call of the frame
    std::vector<double> model_frame_times;
    std::vector<std::string> fields;    // what the test's frame_end adds
};

inline std::vector<entry> script;
inline size_t next_entry;
inline std::vector<trace_line> trace;
inline int64_t frame_first_call;        // call log total at the frame's top
inline int32_t waits_left_open;         // waits the script ran out in
inline bool script_ended;               // the frame under way is the last, not traced
inline int64_t takeoff_count;           // performance counter at do_takeoff
inline int64_t first_frame_count;       // and at the first frame's top
inline std::function<void(trace_line&)> frame_end;  // the test's own fields and checks

// The most timer ticks one entry may pass: each posts an event and the ring holds 255.
constexpr int32_t most_ticks = 200;

inline void add_ticks(int32_t n)
{
    if (n > most_ticks) {
        ADD_FAILURE() << "a script entry passes at most " << most_ticks << " ticks, not " << n;
        n = most_ticks;
    }
    script.push_back({entry::ticks, n, {}});
}
// Frames of a length in clock units (5 ms): length / 2 timer ticks each.
inline void add_frames(int32_t count, int32_t clock_units)
{
    for (int32_t i = 0; i < count; i++)
        add_ticks(clock_units / 2);
}
inline void add_key(int32_t code) { script.push_back({entry::key, code, {}}); }
inline void add_action(std::function<void()> run) { script.push_back({entry::action, 0, std::move(run)}); }

// A key press and release as the window thread passes them on, its modifiers held around it.
inline void press(int32_t code)
{
    const int32_t modifiers[][2] = {{skarn::KEY_CTRL, 29}, {skarn::KEY_ALT, 56}, {skarn::KEY_SHIFT, 42}};
    for (auto& m : modifiers)
        if (code & m[0])
            skarn::windows_key_int(m[1]);
    skarn::windows_key_int(code & 0x7F);
    skarn::windows_key_int((code & 0x7F) | 0x80);
    for (auto& m : modifiers)
        if (code & m[0])
            skarn::windows_key_int(m[1] | 0x80);
}

inline void play(const entry& e)
{
    switch (e.what) {
    case entry::ticks: platform::advance_ticks(e.value); break;
    case entry::key: press(e.value); break;
    case entry::action: e.run(); break;
    }
}

inline void model_calls_since(int64_t first, trace_line& line)
{
    int64_t total = skarn::call_log_total();
    int32_t kept = skarn::call_log_count();
    for (int64_t n = first; n < total; n++) {
        int64_t index = n - (total - kept);
        if (index < 0)
            continue;
        const char* e = skarn::call_log_entry(static_cast<int32_t>(index));
        static const char name[] = "update_flight_model ";
        if (std::strncmp(e, name, sizeof name - 1) != 0)
            continue;
        double ft = 0;
        int dt = 0;
        if (std::sscanf(e + sizeof name - 1, "%lf %d", &ft, &dt) == 2) {
            line.model_frame_times.push_back(ft);
            line.model_deltas.push_back(dt);
        }
    }
}

// The entries of the call log named so, in order, with their details.
inline std::vector<std::string> calls_named(const std::string& name)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < skarn::call_log_count(); i++) {
        std::string e = skarn::call_log_entry(i);
        if (e == name || e.rfind(name + " ", 0) == 0)
            out.push_back(e.size() > name.size() ? e.substr(name.size() + 1) : "");
    }
    return out;
}

// Resets the script and the trace for another flight in the same test.
inline void restart()
{
    skarn::clear_call_log();
    script.clear();
    next_entry = 0;
    trace.clear();
    script_ended = false;
    frame_end = nullptr;
}

inline void hook(skarn::game_loop_hook_point point)
{
    switch (point) {
    case skarn::hook_frame_start:
        if (skarn::frame == 0)
            first_frame_count = platform::performance_counter();
        frame_first_call = skarn::call_log_total();
        while (next_entry < script.size()) {
            const entry& e = script[next_entry++];
            play(e);
            if (e.what == entry::ticks)
                return;
        }
        script_ended = true;
        skarn::game_loop_active = 0;
        return;
    case skarn::hook_frame_end: {
        if (script_ended)
            return;
        trace_line line{skarn::frame - 1, skarn::frame_ticks, skarn::game_clock_time, skarn::frame_time,
                        skarn::delta_time, skarn::accelerated_time, {}, {}, {}};
        model_calls_since(frame_first_call, line);
        if (frame_end)
            frame_end(line);
        trace.push_back(std::move(line));
        return;
    }
    case skarn::hook_wait:
        if (next_entry < script.size()) {
            play(script[next_entry++]);
            return;
        }
        waits_left_open++;
        ADD_FAILURE() << "the script ended in a wait";
        // Out of either wait: P resumes a pause, N answers the question; then the flight ends.
        for (int32_t code : {0x19, 0x31}) {
            skarn::event_record e{1, code, 0, 0, 0};
            skarn::post_event(&e);
        }
        skarn::game_loop_active = 0;
        return;
    }
}

// The world the flight needs, set up as the start-up does: display, textures, lighting and the
// generated island zone, then the manual timer. The flight's own initialise_3d_visual reloads
// the whole world only with reload_world.
// Flights draw the world only when the test looks at their pictures.
struct flight_setup {
    bool reload_world = false;
    bool draw_world = false;
};

inline void set_up(file_tree& user, flight_setup setup = {})
{
    platform::set_user_folder(user.root.c_str());
    skarn::register_read_only_path(SKARN_TEST_DATA);
    skarn::set_preferences_filename("prefs.cfg");
    skarn::install_debug_log();
    test_support::load_war_zone(&skarn::game_visual_init, "island.WZ");
    skarn::create_conv_table();
    skarn::create_system_thread();
    platform::set_manual_ticks(true);
    skarn::initialise_windows_timer();
    skarn::game_visual_init.flags = setup.reload_world ? skarn::visual_init_full_world : 0;
    skarn::world_view_on = setup.draw_world ? 1 : 0;
    script.clear();
    next_entry = 0;
    trace.clear();
    waits_left_open = 0;
    script_ended = false;
    frame_end = nullptr;
    skarn::game_loop_hook = hook;
    // Without a mission the aircraft stands on the sea, where the ground checks would end the
    // flight at once: a flight that tests crashes switches them back on.
    skarn::no_crashes = 1;
}

inline bool game_thread_running()
{
    for (int32_t i = 0; i < skarn::max_threads; i++)
        if (skarn::read_flag(reinterpret_cast<const int32_t&>(skarn::thread[i].identifier)) != 0 &&
            std::strcmp(skarn::thread[i].name, "Game Thread") == 0)
            return true;
    return false;
}

// The flight as the menus start it; returns once the flight thread has ended. Whenever the
// test's thread runs while the flight is under way (the flight sleeps while the window is
// inactive), between runs.
inline void fly(const std::function<void()>& between = {})
{
    takeoff_count = platform::performance_counter();
    skarn::do_takeoff();
    while (game_thread_running()) {
        if (between && skarn::read_flag(skarn::game_thread_active))
            between();
        skarn::yield();
    }
}

// Seconds from do_takeoff to the first frame's top.
inline double takeoff_seconds()
{
    return static_cast<double>(first_frame_count - takeoff_count) / platform::performance_frequency();
}

} // namespace flight_harness
