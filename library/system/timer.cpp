// library/system/timer.cpp
#include "library/system/timer.h"

#include <atomic>

#include "library/debug/debug.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace skarn {

// Keeps the program's time from one periodic timer. Every 10 ms windows_timer_interrupt runs on
// the timer thread and, while the application is active, counts a tick, ages the held keys, posts
// a tick event, wakes the scheduler and calls the hook. The clock functions derive their 5 ms
// units from that count, so time stands still while the application is inactive.
db_16bit_block db_16bit;

uint32_t timer_identification;
timer_callback callback;
double delta_time_min_time = 0.0001;
double delta_time_max_time = 1.0;

static int32_t last_delta_clock;    // fast_clock() at the previous get_delta_ticks()

static constexpr int timer_period_ms = 10;
static constexpr int32_t tick_event = 5;

int initialise_windows_timer()
{
    if (std::atomic_ref<uint32_t>(timer_identification).load() != 0)
        return 1;                   // one timer serves the whole program
    uint32_t identifier = platform::start_periodic_timer(timer_period_ms, windows_timer_interrupt);
    std::atomic_ref<uint32_t>(timer_identification).store(identifier);
    return identifier != 0;
}

void deinitialise_windows_timer()
{
    // The exchange hands the identifier to one caller alone, so the timer is stopped once even if
    // the timer thread and another thread get here together.
    if (std::atomic_ref<uint32_t>(timer_identification).exchange(0) != 0)
        platform::stop_periodic_timer();
}

void remove_timer() { deinitialise_windows_timer(); }
void install_timer() {}
void my_install_timer() {}
void my_remove_timer() {}

void windows_timer_interrupt()
{
    if (read_flag(already_exiting)) {
        deinitialise_windows_timer();
        return;
    }
    if (read_flag(application_active) == 0)
        return;
    int32_t ticks = std::atomic_ref<int32_t>(db_16bit.tick_count).fetch_add(1) + 1;
    // The held counters are also cleared by the keyboard layer, hence the atomic add.
    for (int code = 0; code < 128; code++)
        if (std::atomic_ref<uint8_t>(db_16bit.key_down[code]).load(std::memory_order_relaxed))
            std::atomic_ref<int32_t>(db_16bit.key_held[code]).fetch_add(1, std::memory_order_relaxed);
    event_record tick{tick_event, 0, 0, 0, ticks};
    intr_post_event(&tick);
    nudge_scheduler();
    if (timer_callback hook = std::atomic_ref<timer_callback>(callback).load())
        hook();
}

int32_t fast_clock()
{
    // Unsigned doubling lets the clock wrap instead of overflowing a signed integer.
    uint32_t ticks = static_cast<uint32_t>(read_flag(db_16bit.tick_count));
    return static_cast<int32_t>(ticks * 2);
}

int32_t clock() { return fast_clock(); }

int32_t get_delta_ticks()
{
    int32_t now = fast_clock();
    // The unsigned difference stays right across a wrap: from -2 to 4 gives 6.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last_delta_clock));
    last_delta_clock = now;
    // Two calls within one tick give 1, not 0, and a long pause counts as 200 units, one second.
    return d < 1 ? 1 : d > 200 ? 200 : d;
}

void wait(int32_t n)
{
    // The clock moves in steps of 2, so wait(3) ends when it has advanced by 4.
    int32_t start = fast_clock();
    // A busy wait for the logical threads; the processor is still offered to other programs.
    while (static_cast<int64_t>(fast_clock()) - start <= n)
        platform::sleep_ms(0);
}

void set_delta_time_limits(double minimum, double maximum)
{
    delta_time_min_time = minimum;
    delta_time_max_time = maximum;
}

} // namespace skarn
