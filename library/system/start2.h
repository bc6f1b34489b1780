// library/system/start2.h
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace skarn {

// Flags of the window thread; one writer each, polled by the other threads through atomic_ref.
extern int32_t app_running;               // 1 while the message pump runs
extern int32_t app_active;                // 1 while the main window is the active window
extern int32_t application_active;        // the last WM_ACTIVATEAPP state; initially 1
extern int32_t application_active_count;  // 0 until the first activation, then 1
extern int32_t done;                      // completion word of requests to the window thread

extern double sys_perf_freq;              // performance-counter counts per second

} // namespace skarn
