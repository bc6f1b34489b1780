// library/debug/debug.h
#pragma once
#include <cstdint>

namespace skarn {

// The report line being composed, and where the formatted message goes into it.
extern char debug_line[1024];
extern char* debug_ptr;
extern int32_t debug_line_count;
extern int32_t debug_installed;        // 0 until install_debug_log ran
extern char debug_exit_message[1024];  // the last line of the short fatal path
extern int32_t already_exiting;        // set once the exit handlers start running

void install_debug_log();

// Reports an impossible state and ends the program; returns only while already exiting.
void debug_log_fatal_long(const char* format, const char* path, int line, ...)
    __attribute__((format(printf, 1, 4)));
void debug_log_fatal_short(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_log_message_long(const char* format, const char* path, int line, ...)
    __attribute__((format(printf, 1, 4)));
void debug_log_message_short(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _process_assert(const char* expression, const char* path, int line);

// The line composer.
void debug_open();
void debug_string(const char* text);
void debug_time();
void debug_close();

// Exit handlers run once each, newest first, however the program ends.
using exit_handler = void (*)();
void register_exit(exit_handler handler);
void unregister_exit(exit_handler handler);
void do_registered_exits();
void exit_last();
void debug_exit();

// Ends the process: the exit handlers, then the code. Used by every way out of the program.
[[noreturn]] void exit_program(int code);

// The recover escape. A clipper arms its record around its work:
//     if (set_recover(clip_recover, [&] { ...clip... })) return 0;
// and anything it calls may abandon the whole clip with recover(clip_recover, 1).
struct recover_record {
    int32_t armed;      // nesting depth of arming calls on this record
    int32_t value;      // the escape value of the last recover
    int32_t count;      // escapes taken (statistics)
};

namespace detail {
struct recover_escape {
    recover_record* record;
    int value;
};
} // namespace detail

[[noreturn]] void recover(recover_record& record, int value);

// Runs the body; returns 0 when it completed, the escape value when recover was called on
// this record from inside it. Escapes on other records pass through to their own clipper.
template <typename Body>
int set_recover(recover_record& record, Body&& body)
{
    record.armed++;
    try {
        body();
    } catch (const detail::recover_escape& e) {
        record.armed--;
        if (e.record != &record)
            throw;
        record.count++;
        return e.value;
    }
    record.armed--;
    return 0;
}

// The debug monitor exists only as an interface.
int add_monitor(const char* text, int32_t a, int32_t b);
int jump_monitor(int32_t a);
int move_monitor(int32_t a, int32_t b);
int add_monitor_window(const char* name, int32_t x, int32_t y);
int set_monitor_tracking(int value);
void set_monitor_offset(int32_t a, int32_t b);
void set_monitor_latest(int32_t a);
void move_window(int32_t a, int32_t b, int32_t c);
void initialise_monitor_windows();
void minimise_window(int32_t a);
void monitor_window_add_item(int32_t a, const char* text, void* value, int32_t type);
void move_monitor_window(int32_t a, int32_t b, int32_t c);
void move_virtual(int32_t a, int32_t b);
void deinitialise_monitor_windows();

} // namespace skarn
