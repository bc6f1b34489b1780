// library/system/start2.cpp
#include "library/system/start2.h"

namespace skarn {

int32_t app_running;
int32_t app_active;
int32_t application_active = 1;
int32_t application_active_count;
int32_t done;
double sys_perf_freq;

} // namespace skarn
