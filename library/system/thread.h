// library/system/thread.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t current_thread;     // index of the running slot; -1 before the scheduler starts
extern int32_t number_of_threads;
extern int32_t tasking_count;
extern int32_t end_threading;      // nonzero stops the scheduler for good
extern int32_t has_been_idle;
extern int32_t thread_quick_time;

using thread_entry = void (*)();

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
