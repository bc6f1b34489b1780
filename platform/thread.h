// platform/thread.h
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// Operating-system threads. They are detached from the start: nothing ever joins one, and a
// thread ends only by returning from its routine (or parks for good), never by unwinding.
using thread_routine = void (*)(void* argument);

// Starts a thread running routine(argument) with at least stack_size bytes of stack (0 = the
// default). Returns its thread identifier (never 0) once it exists, 0 when it could not be made;
// *handle receives the native handle when handle is not null.
uint32_t create_os_thread(thread_routine routine, void* argument, size_t stack_size,
                          uint64_t* handle = nullptr);
uint32_t current_os_thread_id();
uint64_t current_os_thread_handle();

// Gives up the processor for ms milliseconds; 0 gives up only the rest of the time slice.
void sleep_ms(int ms);

// Blocks the calling thread for the rest of the process's life.
[[noreturn]] void park_forever();

// A semaphore holding at most one token, initially none. A release while the token is already
// there fails and changes nothing (the count never exceeds 1). A release may still look at the
// semaphore after the waiter it woke has gone on, so semaphores live in static storage.
struct semaphore {
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> sleepers{0};   // threads inside wait that may need a wake-up
};
void reset_semaphore(semaphore& s);                     // back to no token, nobody waiting
bool release_semaphore(semaphore& s);                   // false when the token was already there
void wait_semaphore(semaphore& s);                      // takes the token, waiting for it
bool wait_semaphore_for(semaphore& s, int timeout_ms);  // false when none came in time

// A 32-bit word shared between threads without a lock: one writer, read by the others.
inline int32_t load_word(const int32_t* word)
{
    return std::atomic_ref<int32_t>(*const_cast<int32_t*>(word)).load();
}
inline void store_word(int32_t* word, int32_t value)
{
    std::atomic_ref<int32_t>(*word).store(value);
}

// Waits while the 32-bit word still holds value, for at most timeout_ms (negative = no limit),
// or until wake_word is called on it. May return early; callers test the word again.
void wait_on_word(int32_t* word, int32_t value, int timeout_ms);
void wake_word(int32_t* word);                          // wakes every waiter on the word

} // namespace platform
