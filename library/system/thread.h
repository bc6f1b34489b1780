// library/system/thread.h
#pragma once
#include <cstdint>

#include "library/2dvisual/viewport.h"
#include "platform/thread.h"

namespace skarn {

struct screen_record;

// One logical thread. Every logical thread is an operating-system thread of its own, but only
// the one named by current_thread runs; the others wait on their semaphores.
struct thread_slot {
    uint32_t identifier;            // OS thread identifier; 0 = slot free
    uint64_t handle;                // native handle of the OS thread
    uint32_t priority;              // current priority; 1 is the most urgent
    uint32_t base_priority;         // what the current priority drifts back to
    uint32_t pass;                  // the eligible slot with the smallest pass runs next
    uint32_t run_time;              // clock units run, each turn clamped (statistics)
    uint32_t run_count;             // clamped clock units + 1 per turn (statistics)
    int32_t* wake_flag;             // while set, eligible only when the word is nonzero
    int32_t wake_time;              // eligible only once the scheduler's clock has reached it
    int32_t non_graphics;           // 1 = never draws: no drawing context saved or restored
    screen_record* saved_active_screen;
    visual_2d_state saved_2d_state; // the 2D transform the thread was drawing with
    int32_t saved_clip[4];          // x min, y min, x max, y max of the active screen's clip
    char name[16];
    platform::semaphore semaphore;  // the run token: released by whoever hands over to it
    void (*entry)();                // the routine the thread runs
};

constexpr int32_t max_threads = 24;
extern thread_slot thread[max_threads];

extern int32_t current_thread;     // index of the running slot; -1 before the scheduler starts
extern int32_t number_of_threads;  // one more than the highest slot in use
extern int32_t tasking_count;      // forbid nesting depth
extern int32_t thread_rescheduled; // 1 while a hand-over is asked for, 0 once the choice is made
extern int32_t end_threading;      // nonzero stops the scheduler for good
extern int32_t has_been_idle;      // set by Idle every time it runs
extern int32_t thread_quick_time;  // clock units between the switches of quick_yield
extern int32_t last_timer_count;   // fast_clock() at the last choice
extern screen_record* last_saved_screen;

using thread_entry = void (*)();

// Priorities: 1 is the most urgent. A thread that sets none runs at start_priority; the
// temporary raises and drops below wear off as the priority drifts back to its base.
constexpr uint32_t high_priority = 1;             // set_high_priority, set_thread_high_priority
constexpr uint32_t higher_priority = 10;          // set_thread_higher_priority
constexpr uint32_t start_priority = 100;
constexpr uint32_t thread_low_priority = 1000;    // set_thread_low_priority
constexpr uint32_t low_priority = 10000;          // set_low_priority
constexpr uint32_t idle_priority = 1000000;       // the Idle thread

// Words shared between OS threads (the window thread's flags, wake flags, counters) have one
// writer each and no lock; the other threads read them through read_flag. store_flag also
// wakes whatever waits on the word: a logical thread sleeping on it runs again at once.
int32_t read_flag(const int32_t& flag);
void store_flag(int32_t& flag, int32_t value);

void create_system_thread();
uint32_t create_thread(const char* name, thread_entry entry, uint32_t stack_size);
void yield();
int quick_yield();
void sleep(int32_t n);
void sleep_on(int32_t* word);
void one_shot_sleep_on(int32_t* word);
void sleep_on_idle();
void forbid();
void permit();
[[noreturn]] void end_system_thread();

// The choice of the next thread: accounting of the outgoing turn, priority drift, and the pass
// rule. reschedule only chooses (current_thread); do_reschedule also saves and restores the
// drawing context around the choice.
void reschedule();
void do_reschedule();

// Stops the scheduler for good (end_threading) and waits, a second at most, until the logical
// thread that holds the run token has stopped at its next hand-over; no logical thread runs
// again. Any thread but a logical one; a second call returns at once.
void hold_all_threads();

// A tick or a posted event may have made a sleeping thread eligible: Idle stops waiting.
void nudge_scheduler();

void set_priority(uint32_t priority);
void set_low_priority();
void set_normal_priority();
void set_high_priority();
void set_thread_priority(uint32_t identifier, uint32_t priority);
void set_thread_low_priority(uint32_t identifier);
void set_thread_higher_priority(uint32_t identifier);
void set_thread_high_priority(uint32_t identifier);
void set_thread_non_graphics();
void kill_thread(uint32_t identifier);
void kill_all_threads();
void destroy_all_threads();

} // namespace skarn
