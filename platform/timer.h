// platform/timer.h
#pragma once
#include <cstdint>

namespace platform {

// One periodic timer at a time, run on a thread of its own against a steady clock. A tick that
// comes late is run at once; when the thread falls more than a few periods behind, the missed
// ticks are dropped rather than run in a burst.
using tick_routine = void (*)();
uint32_t start_periodic_timer(int period_ms, tick_routine routine);  // identifier, 0 on failure
// Stops the timer; from any other thread it returns once the routine is no longer running.
// From inside the routine it only asks the timer to stop after this tick.
void stop_periodic_timer();

// Headless tests drive the timer by hand: while manual ticks are on, the timer thread calls
// nothing and advance_ticks(n) runs n ticks of the started timer synchronously on the caller.
void set_manual_ticks(bool manual);
void advance_ticks(int n);

// A steady high-resolution counter and its counts per second.
int64_t performance_counter();
int64_t performance_frequency();

} // namespace platform
