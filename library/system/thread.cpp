// library/system/thread.cpp
#include "library/system/thread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/system/timer.h"

namespace skarn {

thread_slot thread[max_threads];
int32_t current_thread = -1;
int32_t number_of_threads = 1;
int32_t tasking_count;
int32_t thread_rescheduled;
int32_t end_threading;
int32_t has_been_idle;
int32_t thread_quick_time = 5;
int32_t last_timer_count;
screen_record* last_saved_screen;

static const char* const source_path = "\\library\\system\\thread";

// A turn longer than this many clock units (or a clock that went backwards) counts as this long.
static constexpr uint32_t longest_turn = 0x1234;

static int32_t idle_slot = -1;
// 1 once the scheduler has started; 1 once the thread holding the run token has stopped for
// good at a hand-over (after end_threading was set).
static int32_t scheduler_started;
static int32_t token_parked;
static int32_t hold_asked;
// Idle waits on this word while nothing else can run; ticks and posts bump it.
static int32_t idle_nudge;
static int32_t idle_waiting;

static bool in_use(int32_t i)
{
    return thread[i].identifier != 0;
}

// number_of_threads becomes one more than the highest slot in use, leaving out `except`.
static void recount_threads(int32_t except)
{
    int32_t n = 0;
    for (int32_t i = 0; i < max_threads; i++)
        if (in_use(i) && i != except)
            n = i + 1;
    number_of_threads = n;
}

static int32_t find_slot(uint32_t identifier)
{
    if (identifier == 0)
        return -1;
    for (int32_t i = 0; i < number_of_threads && i < max_threads; i++)
        if (thread[i].identifier == identifier)
            return i;
    return -1;
}

// Wake flags are often written by the window or timer thread while the scheduler looks.
static bool eligible(const thread_slot& s)
{
    if (last_timer_count < s.wake_time)
        return false;
    return !s.wake_flag || read_flag(*s.wake_flag) != 0;
}

static void drift_priority(thread_slot& s)
{
    if (s.priority < s.base_priority)
        s.priority++;
    else if (s.priority > s.base_priority)
        s.priority--;
}

void reschedule()
{
    if (current_thread >= 0) {
        int32_t now = fast_clock();
        uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(last_timer_count);
        if (elapsed > longest_turn)
            elapsed = longest_turn;
        last_timer_count = now;
        thread_slot& out = thread[current_thread];
        out.run_time += elapsed;
        out.run_count += elapsed + 1;
        out.pass += out.priority * (((elapsed + 1) >> 9) + 1);
    }

    uint32_t smallest = 0x7FFFFFFF;
    for (int32_t i = 0; i < number_of_threads; i++) {
        if (!in_use(i))
            continue;
        drift_priority(thread[i]);
        if (eligible(thread[i]) && thread[i].pass < smallest)
            smallest = thread[i].pass;
    }

    // Of equal passes the last slot wins. A flag word that turned nonzero since the first pass
    // may bring in a smaller pass: it wins, and the slots after it are reduced by it.
    int32_t candidate = -1;
    for (int32_t i = 0; i < number_of_threads; i++) {
        thread_slot& s = thread[i];
        if (!in_use(i) || !eligible(s))
            continue;
        if (s.wake_flag && s.pass < smallest)
            smallest = s.pass;
        s.pass -= smallest;
        if (s.pass == 0)
            candidate = i;
    }
    if (candidate >= 0)
        current_thread = candidate;
}

void do_reschedule()
{
    if (current_thread >= 0 && !thread[current_thread].non_graphics) {
        thread_slot& out = thread[current_thread];
        out.saved_active_screen = get_active_screen();
        store_2d_visual(&out.saved_2d_state);
        out.saved_clip[0] = screen_x_min;
        out.saved_clip[1] = screen_y_min;
        out.saved_clip[2] = screen_x_max;
        out.saved_clip[3] = screen_y_max;
        last_saved_screen = out.saved_active_screen;
    }
    reschedule();
    if (current_thread >= 0 && !thread[current_thread].non_graphics) {
        thread_slot& in = thread[current_thread];
        if (in.saved_active_screen != last_saved_screen)
            set_active_screen(in.saved_active_screen);
        restore_2d_visual(&in.saved_2d_state);
        set_screen_extent(in.saved_clip[0], in.saved_clip[1], in.saved_clip[2], in.saved_clip[3]);
    }
}

// While another application is in front no logical thread runs. The window thread may wake
// the word when it changes; otherwise it is looked at ten times a second.
static void hold_while_inactive()
{
    while (read_flag(application_active) == 0 && read_flag(end_threading) == 0)
        platform::wait_on_word(&application_active, 0, 100);
}

// After a fatal report no logical thread is released again: the caller stays where it is.
// Only the thread that carries out the exit handlers must go on, so once the exit has begun
// the caller returns (true) and the hand-over is skipped.
static bool scheduler_stopped()
{
    if (read_flag(end_threading) == 0)
        return false;
    if (read_flag(already_exiting) == 0) {
        store_flag(token_parked, 1);
        platform::park_forever();
    }
    return true;
}

void hold_all_threads()
{
    if (std::atomic_ref<int32_t>(hold_asked).exchange(1) != 0)
        return;
    store_flag(end_threading, 1);
    platform::wake_word(&application_active);
    if (read_flag(scheduler_started) == 0)
        return;
    // A thread that never reaches a hand-over (one in a long loop, or a fatal report on its
    // way out) is waited for only so long.
    for (int i = 0; i < 20 && read_flag(token_parked) == 0; i++)
        platform::wait_on_word(&token_parked, 0, 50);
}

// On the thread holding the run token: chooses the next thread and returns it.
static int32_t choose_next()
{
    thread_rescheduled = 1;
    do_reschedule();
    thread_rescheduled = 0;
    hold_while_inactive();
    return current_thread;
}

// The same, passing the token on.
static int32_t pass_token(int32_t from)
{
    int32_t to = choose_next();
    if (to != from)
        platform::release_semaphore(thread[to].semaphore);
    return to;
}

// Idle chose itself: nothing else can run until a tick, a post or a flag word changes. Every
// writer of such a word on another OS thread (the window thread, the timer, the event queue)
// nudges the scheduler, so Idle sleeps until the next nudge; the limit of one tick is a
// safety net for a word written without one.
static void idle_wait(int32_t seen)
{
    // A plain store: a nudge here would end the wait before it began.
    platform::store_word(&idle_waiting, 1);
    platform::wait_on_word(&idle_nudge, seen, 10);
    platform::store_word(&idle_waiting, 0);
}

void nudge_scheduler()
{
    std::atomic_ref<int32_t>(idle_nudge).fetch_add(1);
    if (read_flag(idle_waiting))
        platform::wake_word(&idle_nudge);
}

int32_t read_flag(const int32_t& flag)
{
    return platform::load_word(&flag);
}

// Logical threads sleep on these words: a change wakes the scheduler at once.
void store_flag(int32_t& flag, int32_t value)
{
    platform::store_word(&flag, value);
    platform::wake_word(&flag);
    nudge_scheduler();
}

// Each turn of Idle: threads waiting for the program to go idle may go on; logs reach the disk.
static void mark_idle_moment()
{
    store_flag(has_been_idle, 1);
    std::fflush(nullptr);
}

// What Idle's loop does once it is chosen, done on the thread that chose it: mark the idle
// moment, flush, choose again as Idle and, while Idle is still the choice, wait for a nudge.
// The choices and their accounting are those Idle's own thread would make; that thread keeps
// waiting for its token. Each time the program goes idle and wakes again, a thread switch into
// Idle and one out of it are saved: the wake-up lands in the waiting thread, which often is
// the one that runs next. Returns the first choice that is not Idle.
static int32_t idle_turns()
{
    for (;;) {
        mark_idle_moment();
        // Stopped: no logical thread runs again, this one included.
        if (scheduler_stopped())
            platform::park_forever();
        int32_t seen = read_flag(idle_nudge);
        int32_t to = choose_next();
        if (to != idle_slot)
            return to;
        idle_wait(seen);
    }
}

void yield()
{
    if (tasking_count != 0 || current_thread < 0)
        return;
    if (scheduler_stopped())
        return;
    int32_t self = current_thread;
    int32_t seen = read_flag(idle_nudge);
    int32_t to = choose_next();
    if (to == idle_slot && self != idle_slot)
        to = idle_turns();
    if (to == self) {
        if (self == idle_slot)
            idle_wait(seen);
        return;
    }
    platform::release_semaphore(thread[to].semaphore);
    platform::wait_semaphore(thread[self].semaphore);
    scheduler_stopped();
}

int quick_yield()
{
    if (static_cast<int64_t>(fast_clock()) <= static_cast<int64_t>(last_timer_count) + thread_quick_time)
        return 0;
    yield();
    return 1;
}

void sleep(int32_t n)
{
    if (current_thread >= 0)
        thread[current_thread].wake_time =
            static_cast<int32_t>(static_cast<uint32_t>(fast_clock()) + static_cast<uint32_t>(n));
    yield();
}

void sleep_on(int32_t* word)
{
    if (current_thread >= 0)
        thread[current_thread].wake_flag = word;
    yield();
}

void one_shot_sleep_on(int32_t* word)
{
    int32_t self = current_thread;
    if (self < 0) {
        yield();
        return;
    }
    int32_t* saved = thread[self].wake_flag;
    thread[self].wake_flag = word;
    yield();
    thread[self].wake_flag = saved;
}

void sleep_on_idle()
{
    one_shot_sleep_on(&has_been_idle);
}

void forbid() { tasking_count++; }
void permit() { tasking_count--; }

// The entry routine returned: the slot is freed and the token passed on from its own thread,
// which then ends by returning from its start routine.
static void end_thread()
{
    int32_t self = current_thread;
    if (self < 0)
        return;
    thread[self].identifier = 0;
    recount_threads(-1);
    if (!scheduler_stopped())
        pass_token(self);
}

static void start_thread(void* argument)
{
    int32_t slot = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    platform::wait_semaphore(thread[slot].semaphore);
    if (scheduler_stopped())
        return;
    slot = find_slot(platform::current_os_thread_id());
    if (slot < 0) {
        debug_log_fatal_long("Oh poo.", source_path, 941);
        return;
    }
    thread[slot].entry();
    end_thread();
}

static void clear_slot(thread_slot& s, uint32_t priority, uint32_t pass)
{
    s.identifier = 0;
    s.handle = 0;
    s.priority = s.base_priority = priority;
    s.pass = pass;
    s.run_time = s.run_count = 0;
    s.wake_flag = nullptr;
    s.wake_time = 0;
    s.non_graphics = 0;
    s.saved_active_screen = nullptr;
    store_2d_visual(&s.saved_2d_state);     // the creator's
    std::memset(s.saved_clip, 0, sizeof s.saved_clip);
    std::memset(s.name, 0, sizeof s.name);
    platform::reset_semaphore(s.semaphore);
    s.entry = nullptr;
}

static void set_name(thread_slot& s, const char* name)
{
    std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
}

uint32_t create_thread(const char* name, thread_entry entry, uint32_t stack_size)
{
    int32_t slot = 0;
    while (slot < max_threads && in_use(slot))
        slot++;
    if (slot == max_threads) {
        debug_log_fatal_long("Out of Threads", source_path, 365);
        return 0;
    }
    thread_slot& s = thread[slot];
    clear_slot(s, start_priority, start_priority);
    set_name(s, name);
    s.entry = entry;
    // The new thread waits for its first token before it looks at the slot.
    uint64_t handle = 0;
    uint32_t identifier = platform::create_os_thread(
        start_thread, reinterpret_cast<void*>(static_cast<intptr_t>(slot)), stack_size, &handle);
    if (identifier == 0)
        return 0;
    s.identifier = identifier;
    s.handle = handle;
    if (slot >= number_of_threads)
        number_of_threads = slot + 1;
    return identifier;
}

static void idle_thread()
{
    set_priority(idle_priority);
    monitor_window_add_item(0, "Had Been Idle", &has_been_idle, 0);
    set_thread_non_graphics();
    idle_slot = current_thread;
    for (;;) {
        mark_idle_moment();
        yield();
    }
}

void create_system_thread()
{
    if (in_use(0)) {
        debug_log_fatal_long("Cannot Create System Thread", source_path, 248);
        return;
    }
    thread_slot& s = thread[0];
    clear_slot(s, start_priority, 0);
    set_name(s, "System");
    s.identifier = platform::current_os_thread_id();
    s.handle = platform::current_os_thread_handle();
    current_thread = 0;
    store_flag(scheduler_started, 1);
    if (number_of_threads < 1)
        number_of_threads = 1;
    create_thread("Idle", idle_thread, 0);
    yield();
}

void end_system_thread()
{
    int32_t slot = find_slot(platform::current_os_thread_id());
    recount_threads(slot);
    if (slot >= 0) {
        thread[slot].identifier = 0;
        if (!scheduler_stopped())
            pass_token(current_thread);
    }
    platform::park_forever();
}

static thread_slot* current_slot()
{
    return current_thread >= 0 ? &thread[current_thread] : nullptr;
}

void set_priority(uint32_t priority)
{
    if (thread_slot* s = current_slot())
        s->priority = s->base_priority = priority;
}

void set_low_priority()
{
    if (thread_slot* s = current_slot())
        s->priority = low_priority;
}

void set_normal_priority()
{
    if (thread_slot* s = current_slot())
        s->priority = s->base_priority;
}

void set_high_priority()
{
    if (thread_slot* s = current_slot())
        s->priority = high_priority;
}

void set_thread_non_graphics()
{
    if (thread_slot* s = current_slot())
        s->non_graphics = 1;
}

static thread_slot* slot_of(uint32_t identifier)
{
    if (static_cast<int32_t>(identifier) < 0)
        return nullptr;
    int32_t i = find_slot(identifier);
    return i >= 0 ? &thread[i] : nullptr;
}

void set_thread_priority(uint32_t identifier, uint32_t priority)
{
    if (thread_slot* s = slot_of(identifier))
        s->priority = s->base_priority = priority;
}

void set_thread_low_priority(uint32_t identifier)
{
    if (thread_slot* s = slot_of(identifier))
        s->priority = thread_low_priority;
}

void set_thread_higher_priority(uint32_t identifier)
{
    if (thread_slot* s = slot_of(identifier))
        s->priority = higher_priority;
}

void set_thread_high_priority(uint32_t identifier)
{
    if (thread_slot* s = slot_of(identifier))
        s->priority = high_priority;
}

void kill_thread(uint32_t)
{
    debug_log_fatal_long("What the f**k is kill_thread", source_path, 519);
}

// An OS thread cannot be ended safely from outside; the slots are freed instead, so their
// threads never receive a token again.
void kill_all_threads()
{
    int32_t self = find_slot(platform::current_os_thread_id());
    for (int32_t i = 0; i < max_threads; i++)
        if (i != self)
            thread[i].identifier = 0;
    recount_threads(-1);
}

void destroy_all_threads() {}

} // namespace skarn
