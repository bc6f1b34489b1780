// platform/thread.cpp
#include "platform/thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

// Starts detached threads and makes them sleep and wake through Linux futexes. One pair of helpers
// wraps the system call, and thread start-up, the one-slot semaphore and the waits on a plain word
// all rest on it. A futex wait can end early, so the loops here test their condition again after
// each one. The semaphore's atomic count is handed to the kernel as a plain 32-bit word, hence
// this check of the size.
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));

// Requested stacks are a commitment, not a limit: a thread asked for a few kilobytes still gets
// room for a deep call chain, as it would on the system the game was written for.
static constexpr size_t minimum_stack = 1024 * 1024;

// Sleeps only if the word still holds the value when the kernel looks, so a change made just
// before the call is not missed. A negative timeout waits without limit; 1,500 becomes 1 s and
// 500,000,000 ns. The result is dropped, so a caller cannot tell a wake from a timeout or a
// signal.
static void futex_wait(int32_t* word, int32_t value, int timeout_ms)
{
    timespec limit{};
    timespec* t = nullptr;
    if (timeout_ms >= 0) {
        limit.tv_sec = timeout_ms / 1000;
        limit.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
        t = &limit;
    }
    syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, value, t, nullptr, 0);
}

static void futex_wake(int32_t* word, int count)
{
    syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

static int32_t* word_of(std::atomic<int32_t>& a)
{
    return reinterpret_cast<int32_t*>(&a);
}

// Lives on the creator's stack until the new thread has published its identifier.
struct start_block {
    thread_routine routine;
    void* argument;
    int32_t identifier;     // 0 until the thread runs
};

static void* start_os_thread(void* raw)
{
    auto* block = static_cast<start_block*>(raw);
    // Everything needed is copied out before the identifier is stored, because the block may
    // vanish with the creator's stack frame right after that.
    thread_routine routine = block->routine;
    void* argument = block->argument;
    int32_t* published = &block->identifier;
    store_word(published, static_cast<int32_t>(current_os_thread_id()));
    // The creator may return as soon as it sees the store; only the address is used after it.
    futex_wake(published, 1);
    routine(argument);
    return nullptr;
}

// Returns the new thread's kernel identifier, or 0 on failure. The thread is detached, so it must
// not be joined. A stack size of 0 keeps the system's default.
uint32_t create_os_thread(thread_routine routine, void* argument, size_t stack_size,
                          uint64_t* handle)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 0;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stack_size) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = stack_size < minimum_stack ? minimum_stack : stack_size;
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN))
            size = PTHREAD_STACK_MIN;
        // Rounds up to whole pages: with 4,096-byte pages, 1,048,577 becomes 1,052,672.
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, size);
    }
    start_block block{routine, argument, 0};
    pthread_t native;
    int failed = pthread_create(&native, &attributes, start_os_thread, &block);
    pthread_attr_destroy(&attributes);
    if (failed)
        return 0;
    // Holds the block alive until the thread has read it. If the identifier is already stored, the
    // wait returns at once.
    std::atomic_ref<int32_t> identifier(block.identifier);
    while (identifier.load() == 0)
        futex_wait(&block.identifier, 0, -1);
    // The routine may already be running before the handle is written here.
    if (handle)
        *handle = static_cast<uint64_t>(native);
    return static_cast<uint32_t>(identifier.load());
}

uint32_t current_os_thread_id()
{
    return static_cast<uint32_t>(gettid());
}

uint64_t current_os_thread_handle()
{
    return static_cast<uint64_t>(pthread_self());
}

void sleep_ms(int ms)
{
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted sleep leaves the remaining time in t, so the loop continues with that and not
    // the full length.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

void park_forever()
{
    int32_t never = 0;
    for (;;)
        futex_wait(&never, 0, -1);
}

// Call only while no thread waits: a sleeper would later take the cleared sleepers count below
// zero.
void reset_semaphore(semaphore& s)
{
    s.count.store(0);
    s.sleepers.store(0);
}

// The count is 0 or 1, so a second release before a take returns false and adds nothing.
bool release_semaphore(semaphore& s)
{
    int32_t empty = 0;
    if (!s.count.compare_exchange_strong(empty, 1))
        return false;
    // The count is set before sleepers is read, while a waiter raises sleepers before the kernel
    // checks the count. One side therefore sees the other, and no wake is lost.
    if (s.sleepers.load() != 0)
        futex_wake(word_of(s.count), 1);
    return true;
}

static bool take(semaphore& s)
{
    int32_t full = 1;
    return s.count.compare_exchange_strong(full, 0);
}

void wait_semaphore(semaphore& s)
{
    // Another thread may take the count first after a wake, so waking alone does not mean success.
    while (!take(s)) {
        s.sleepers.fetch_add(1);
        futex_wait(word_of(s.count), 0, -1);
        s.sleepers.fetch_sub(1);
    }
}

static int64_t monotonic_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool wait_semaphore_for(semaphore& s, int timeout_ms)
{
    // The deadline is fixed once, so early wakes do not lengthen the wait. A timeout of 0 or less
    // still tries one take.
    int64_t until = monotonic_ms() + timeout_ms;
    while (!take(s)) {
        int64_t left = until - monotonic_ms();
        if (left <= 0)
            return false;
        s.sleepers.fetch_add(1);
        futex_wait(word_of(s.count), 0, static_cast<int>(left));
        s.sleepers.fetch_sub(1);
    }
    return true;
}

// Waits at most once and may return with the word unchanged, so the caller has to check it again.
void wait_on_word(int32_t* word, int32_t value, int timeout_ms)
{
    if (load_word(word) != value)
        return;
    futex_wait(word, value, timeout_ms);
}

// Wakes every waiter on the word; change its value first, or they may go back to sleep.
void wake_word(int32_t* word)
{
    futex_wake(word, INT_MAX);
}

} // namespace platform
