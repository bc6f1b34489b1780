// library/debug/debug.cpp
#include "library/debug/debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/system/thread.h"
#include "library/system/timer.h"
#include "platform/process.h"
#include "platform/window.h"

namespace skarn {

// Composes report lines, runs the exit handlers and ends the program. A report is built in the
// single shared debug_line by compose_report; the fatal functions then show it and leave through
// exit_program, which runs the handlers before ending the process. The already_exiting flag ties
// the two halves together: once it is set, a fatal report returns to its caller, so a failing
// handler cannot start a second exit. The monitor functions at the end only return fixed results
// or do nothing.
char debug_line[1024];
char* debug_ptr = debug_line;
int32_t debug_line_count;
int32_t debug_installed;
char debug_exit_message[1024];
int32_t already_exiting;

// Entry of a singly linked list with the newest handler at its head; nodes are allocated with
// malloc and freed when removed or run.
struct exit_node {
    exit_handler handler;
    exit_node* next;
};

static exit_node* first_at_exit;
static bool at_exit_registered;

static void do_registered_exits_at_exit() { do_registered_exits(); }

void install_debug_log()
{
    debug_installed = 1;
    debug_line_count++;
    register_exit(debug_exit);
}

void debug_open()
{
    debug_ptr = debug_line;
    debug_line[0] = 0;
    debug_line_count++;
}

// Appends at the terminating zero, found afresh each time because debug_vformat does not move
// debug_ptr. Text that does not fit is dropped whole, not cut.
void debug_string(const char* text)
{
    size_t length = std::strlen(debug_line);
    size_t add = std::strlen(text);
    if (length + add + 2 > sizeof debug_line)
        return;
    std::memcpy(debug_line + length, text, add + 1);
    debug_ptr = debug_line + length + add;
}

// Formats at debug_ptr, bounded by what is left of the line.
static void debug_vformat(const char* format, va_list args)
{
    size_t used = static_cast<size_t>(debug_ptr - debug_line);
    if (used >= sizeof debug_line - 1)
        return;
    std::vsnprintf(debug_ptr, sizeof debug_line - used, format, args);
}

void debug_time()
{
    int32_t c = fast_clock();
    char text[40];
    // The clock is divided as 200 ticks to the second: 1234 gives 6 seconds and 34 ticks, and 34 *
    // 100 / 200 is 17, so " @ 6.17".
    std::snprintf(text, sizeof text, " @ %d.%02d", c / 200, (c % 200) * 100 / 200);
    debug_string(text);
}

void debug_close()
{
    add_monitor(debug_line, 0, 0);
}

// Composes "FATAL *** <message>[ (<path>:<line>)] @ s.hh" into debug_line.
static void compose_report(const char* prefix, const char* format, va_list args,
                           const char* path, int line)
{
    debug_open();
    debug_string(prefix);
    debug_vformat(format, args);
    if (path) {
        char where[300];
        std::snprintf(where, sizeof where, " (%s:%d)", path, line);
        debug_string(where);
    }
    debug_time();
    debug_close();
}

static bool exiting()
{
    return read_flag(already_exiting) != 0;
}

void debug_log_fatal_long(const char* format, const char* path, int line, ...)
{
    va_list args;
    va_start(args, line);
    compose_report("FATAL *** ", format, args, path, line);
    va_end(args);
    // Tested after composing, so debug_line holds the new message even when the function returns
    // here.
    if (exiting())
        return;
    store_flag(end_threading, 1);
    platform::message_box("Fatal Error", debug_line);
    exit_program(debug_installed ? 10 : 255);
}

void debug_log_fatal_short(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    compose_report("FATAL *** ", format, args, nullptr, 0);
    va_end(args);
    if (exiting())
        return;
    std::memcpy(debug_exit_message, debug_line, sizeof debug_line);
    if (debug_installed) {
        // No box on this path: the line goes to stderr so that it is not lost.
        std::fprintf(stderr, "%s\n", debug_line);
        exit_program(255);
    }
    platform::message_box("Fatal Error", debug_line);
    exit_program(255);
}

void debug_log_message_long(const char* format, const char* path, int line, ...)
{
    if (!debug_installed)
        return;
    va_list args;
    va_start(args, line);
    compose_report("", format, args, path, line);
    va_end(args);
}

void debug_log_message_short(const char* format, ...)
{
    if (!debug_installed)
        return;
    va_list args;
    va_start(args, format);
    compose_report("", format, args, nullptr, 0);
    va_end(args);
}

void _process_assert(const char* expression, const char* path, int line)
{
    // The 33 spare bytes cover the fixed characters, the line number and the terminating zero.
    size_t size = std::strlen(expression) + std::strlen(path) + 33;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text)
        return;
    std::snprintf(text, size, "ASSERT %s (%s:%d)", expression, path, line);
    // Passed through "%s" because the expression may contain percent signs, which would otherwise
    // be taken as formats.
    debug_log_fatal_short("%s", text);
    std::free(text);
}

void register_exit(exit_handler handler)
{
    // The first registration also hooks into the C library's exit and puts exit_last in the list
    // ahead of the caller's handler. As the list runs newest first, exit_last comes after the
    // others. The flag is set before the nested call, which would otherwise recurse without end.
    if (!at_exit_registered) {
        at_exit_registered = true;
        std::atexit(do_registered_exits_at_exit);
        register_exit(exit_last);
    }
    exit_node* node = static_cast<exit_node*>(std::malloc(sizeof(exit_node)));
    if (!node)
        return;
    node->handler = handler;
    node->next = first_at_exit;
    first_at_exit = node;
}

// Removes every entry for the handler. Walking by the address of the link lets the head be removed
// like any other node.
void unregister_exit(exit_handler handler)
{
    exit_node** link = &first_at_exit;
    while (*link) {
        exit_node* node = *link;
        if (node->handler == handler) {
            *link = node->next;
            std::free(node);
        } else {
            link = &node->next;
        }
    }
}

void do_registered_exits()
{
    // The exchange lets only the first caller through, so the atexit hook does nothing when
    // exit_program has already run the handlers.
    if (std::atomic_ref<int32_t>(already_exiting).exchange(1) != 0)
        return;
    // Handlers that register others while exiting are run after the rest of the list.
    while (first_at_exit) {
        exit_node* node = first_at_exit;
        // Detaching the list first lets a handler call register_exit or unregister_exit without
        // touching the nodes being walked.
        first_at_exit = nullptr;
        while (node) {
            exit_handler handler = node->handler;
            exit_node* next = node->next;
            // The handler and link are copied out before the node is freed, and the node is freed
            // before the call, so nothing is left allocated if the handler does not return.
            std::free(node);
            handler();
            node = next;
        }
    }
}

void exit_last() { platform::trace("exit handlers done"); }
void debug_exit() {}

void exit_program(int code)
{
    do_registered_exits();
    std::fflush(nullptr);
    platform::exit_process(code);
}

// Unwinds to the set_recover armed on this record, which returns the value. It must not be 0,
// since set_recover returns 0 for a body that completed.
void recover(recover_record& record, int value)
{
    record.value = value;
    throw detail::recover_escape{&record, value};
}

int add_monitor(const char*, int32_t, int32_t) { return 1; }
int jump_monitor(int32_t) { return 1; }
int move_monitor(int32_t, int32_t) { return 1; }
int add_monitor_window(const char*, int32_t, int32_t) { return 0; }
int set_monitor_tracking(int value) { return value; }
void set_monitor_offset(int32_t, int32_t) {}
void set_monitor_latest(int32_t) {}
void move_window(int32_t, int32_t, int32_t) {}
void initialise_monitor_windows() {}
void minimise_window(int32_t) {}
void monitor_window_add_item(int32_t, const char*, void*, int32_t) {}
void move_monitor_window(int32_t, int32_t, int32_t) {}
void move_virtual(int32_t, int32_t) {}
void deinitialise_monitor_windows() {}

} // namespace skarn
