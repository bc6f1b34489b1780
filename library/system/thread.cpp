// library/system/thread.cpp
#include "library/system/thread.h"

namespace skarn {

int32_t current_thread = -1;
int32_t number_of_threads = 1;
int32_t tasking_count;
int32_t end_threading;
int32_t has_been_idle;
int32_t thread_quick_time = 5;

} // namespace skarn
