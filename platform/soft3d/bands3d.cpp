// platform/soft3d/bands3d.cpp
#include "platform/soft3d/bands3d.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <immintrin.h>
#include <pthread.h>
#include <sched.h>

#include "platform/thread.h"

namespace platform {

constexpr int32_t max_band_threads = 64;

// A worker out of bands waits this long for the next run before it sleeps: runs that follow at
// once (the device's, while a scene is made) find it awake, and waking a sleeping thread costs
// more than a short wait. No longer, as a spinning worker holds a processor the thread making the
// frame may want on a busy machine; an idle device sleeps after this. The caller, out of bands,
// waits longer for the run's last band, which is under way on another thread.
constexpr auto worker_spin = std::chrono::microseconds(50);
constexpr auto caller_spin = std::chrono::microseconds(2000);

// The run in progress as one word, so that a thread claims a band and learns that it belongs to
// the run it joined in one step: generation of the run, how many threads take part, how many
// bands it has and the next band to claim. Claims that fail leave the word as it is, so the
// next band never passes the band count.
struct run_ticket {
    uint32_t generation;    // 24 bits
    int32_t threads;        // 1 to 64
    int32_t bands;          // below 2^16
    int32_t next;
};
static uint64_t pack_ticket(const run_ticket& t)
{
    return uint64_t{t.generation & 0xFFFFFF} << 40 | uint64_t(static_cast<uint32_t>(t.threads)) << 32 |
           uint64_t(static_cast<uint32_t>(t.bands)) << 16 | static_cast<uint32_t>(t.next);
}
static run_ticket unpack_ticket(uint64_t w)
{
    return {static_cast<uint32_t>(w >> 40), static_cast<int32_t>(w >> 32 & 0xFF),
            static_cast<int32_t>(w >> 16 & 0xFFFF), static_cast<int32_t>(w & 0xFFFF)};
}
constexpr int32_t max_run_bands = 0xFFFF;

// A thread's sleep: the word it sleeps on, which whoever wakes it changes first, and whether it
// is asleep or about to be. A sleep to a cache line, so that waking one disturbs no other.
struct alignas(64) band_sleep {
    std::atomic<int32_t> word{0};
    std::atomic<bool> asleep{false};
};

// Waits, first spinning and then asleep, until ready() holds. Whoever makes ready() hold then
// calls wake, which costs nothing while the waiter spins. The spin never gives the processor
// away: on a busy machine a thread that yields gets it back only a time slice later, while one
// woken from sleep gets it at once.
template <class Ready>
static void wait_for(std::chrono::microseconds spin, band_sleep& sleep, Ready ready)
{
    auto until = std::chrono::steady_clock::now() + spin;
    for (int32_t i = 1;; ++i) {
        if (ready())
            return;
        _mm_pause();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until)
            break;
    }
    // Marked asleep before ready() is tested, and the waker makes ready() hold before it looks at
    // the mark, all in one order (sequentially consistent): one of the two sees the other's
    // write, so no wake-up is missed.
    for (;;) {
        sleep.asleep.store(true);
        int32_t seen = sleep.word.load();
        if (ready())
            break;
        wait_on_word(reinterpret_cast<int32_t*>(&sleep.word), seen, -1);
    }
    sleep.asleep.store(false);
}

static void wake(band_sleep& sleep)
{
    if (!sleep.asleep.load())
        return;
    sleep.word.fetch_add(1);
    wake_word(reinterpret_cast<int32_t*>(&sleep.word));
}

int32_t band_worker_processor(const int32_t* allowed, int32_t allowed_count, int32_t caller_processor, int32_t index)
{
    if (index < 0 || index >= allowed_count - 1)
        return -1;
    int32_t caller_at = -1;
    for (int32_t i = 0; i < allowed_count; ++i) {
        if (allowed[i] == caller_processor)
            caller_at = i;
    }
    return allowed[(caller_at + 1 + index) % allowed_count];
}

// Keeps the thread to the processor band_worker_processor gives worker index; where the system
// says nothing of its processors or refuses, the thread goes where the system puts it.
static void keep_to_processor(std::thread& thread, int32_t index, int32_t caller_processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    int32_t allowed[CPU_SETSIZE];
    int32_t count = 0;
    for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            allowed[count++] = cpu;
    }
    int32_t processor = band_worker_processor(allowed, count, caller_processor, index);
    if (processor < 0)
        return;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    pthread_setaffinity_np(thread.native_handle(), sizeof set, &set);
}

// The pool's threads are started when a count first asks for them and then kept: a lower count
// leaves the rest asleep, so that changing the count between frames costs no thread start-up.
// Worker i (from 0) takes part in a run only while i + 1 < the run's thread count.
struct band_pool {
    band_sleep worker_sleep[max_band_threads];
    band_sleep caller_sleep;            // waiting for the last band of a run
    std::vector<std::thread> threads;
    int32_t count = 1;                  // the caller and count - 1 workers
    int32_t caller_processor = -1;      // where the caller ran when the first worker started
    uint32_t generation = 0;            // of the latest run
    std::atomic<uint64_t> ticket{0};
    std::atomic<int32_t> bands_done{0}; // of the run in progress
    std::atomic<bool> quit{false};
    // Written by the caller before it publishes the ticket of a run, and read only by a thread
    // holding a band of that run, so no later run can change it under the reader.
    band_routine routine = nullptr;
    int32_t first_band = 0;             // of the routine's bands, the one the run's band 0 is
    int32_t run_bands_count = 0;        // of the latest run

    // Runs bands of the run of this generation while any is left.
    void take_bands(uint32_t run)
    {
        uint64_t w = ticket.load(std::memory_order_acquire);
        for (;;) {
            run_ticket t = unpack_ticket(w);
            if ((t.generation != (run & 0xFFFFFF)) || t.next >= t.bands)
                return;
            if (!ticket.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                continue;
            routine(first_band + t.next);
            // The last band: the caller may be asleep waiting for it.
            if (bands_done.fetch_add(1) + 1 == t.bands)
                wake(caller_sleep);
            w = ticket.load(std::memory_order_acquire);
        }
    }
    // A run this worker has not yet seen and takes part in.
    bool wanted(int32_t index, uint32_t seen, uint32_t& run) const
    {
        run_ticket t = unpack_ticket(ticket.load());
        run = t.generation;
        return t.generation != seen && index + 1 < t.threads && t.next < t.bands;
    }
    void worker(int32_t index)
    {
        uint32_t seen = 0;
        for (;;) {
            uint32_t run = 0;
            wait_for(worker_spin, worker_sleep[index], [&] { return quit.load() || wanted(index, seen, run); });
            if (quit.load(std::memory_order_acquire))
                return;
            seen = run;
            take_bands(run);
        }
    }
    void stop()
    {
        quit.store(true);
        for (band_sleep& s : worker_sleep)
            wake(s);
        for (std::thread& t : threads)
            t.join();
        threads.clear();
        quit.store(false, std::memory_order_release);
    }
    // Called between runs only, from the thread that runs them.
    void set_count(int32_t n)
    {
        if (threads.empty())
            caller_processor = sched_getcpu();
        while (static_cast<int32_t>(threads.size()) < n - 1) {
            auto index = static_cast<int32_t>(threads.size());
            threads.emplace_back([this, index] { worker(index); });
            keep_to_processor(threads.back(), index, caller_processor);
        }
        count = n;
    }
    // Opens a run to the workers; finish takes the caller's part in it.
    void start(int32_t first, int32_t band_count, band_routine r)
    {
        // Generation 0 is the ticket before any run.
        generation = (generation + 1) & 0xFFFFFF;
        if (generation == 0)
            generation = 1;
        routine = r;
        first_band = first;
        run_bands_count = band_count;
        bands_done.store(0, std::memory_order_relaxed);
        ticket.store(pack_ticket({generation, count, band_count, 0}));
        for (int32_t i = 0; i + 1 < count; ++i)
            wake(worker_sleep[i]);
    }
    bool finished() const { return bands_done.load() == run_bands_count; }
    void finish()
    {
        take_bands(generation);
        wait_for(caller_spin, caller_sleep, [&] { return finished(); });
    }
    ~band_pool() { stop(); }
};
static band_pool pool;

void set_band_threads(int32_t threads)
{
    threads = std::clamp<int32_t>(threads, 1, max_band_threads);
    if (threads != pool.count)
        pool.set_count(threads);
}

int32_t band_threads()
{
    return pool.count;
}

void run_bands(int32_t bands, band_routine routine)
{
    // More bands than a ticket counts go in runs of their own.
    for (int32_t first = 0; first < bands; first += max_run_bands) {
        pool.start(first, std::min(bands - first, max_run_bands), routine);
        pool.finish();
    }
}

void start_bands(int32_t bands, band_routine routine)
{
    pool.start(0, std::clamp(bands, 0, max_run_bands), routine);
}

bool started_bands_done()
{
    return pool.finished();
}

void finish_bands()
{
    pool.finish();
}

} // namespace platform
