// platform/bands3d.cpp
#include "platform/bands3d.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

constexpr int32_t max_band_threads = 64;

// The pool's threads are started when a count first asks for them and then kept: a lower count
// leaves the rest parked, so that changing the count between frames costs no thread start-up.
// Worker i (from 0) takes part in a run only while i + 1 < count.
struct band_pool {
    std::mutex mutex;
    std::condition_variable wake, done;
    std::vector<std::thread> threads;
    int32_t count = 1;                  // the caller and count - 1 workers
    uint32_t generation = 0;            // of the latest run
    bool running = false;               // a run is in progress and wants its workers
    int32_t finished = 0;               // workers done with the run in progress
    bool quit = false;
    int32_t bands = 0;                  // of the run in progress
    band_routine routine = nullptr;
    std::atomic<int32_t> next_band{0};

    void take_bands()
    {
        for (;;) {
            int32_t b = next_band.fetch_add(1, std::memory_order_relaxed);
            if (b >= bands)
                return;
            routine(b);
        }
    }
    // A worker joins each run once, and only while it is running: one that was parked through
    // earlier runs never takes part in one that is over.
    void worker(int32_t index)
    {
        uint32_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return quit || (running && generation != seen && index + 1 < count); });
                if (quit)
                    return;
                seen = generation;
            }
            take_bands();
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++finished;
            }
            done.notify_one();
        }
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
        quit = false;
    }
    // Called between runs only, from the thread that runs them.
    void set_count(int32_t n)
    {
        while (static_cast<int32_t>(threads.size()) < n - 1) {
            auto index = static_cast<int32_t>(threads.size());
            threads.emplace_back([this, index] { worker(index); });
        }
        std::lock_guard<std::mutex> lock(mutex);
        count = n;
    }
    void run(int32_t band_count, band_routine r)
    {
        int32_t workers;
        {
            std::lock_guard<std::mutex> lock(mutex);
            workers = count - 1;
            finished = 0;
            bands = band_count;
            routine = r;
            next_band.store(0, std::memory_order_relaxed);
            ++generation;
            running = workers > 0;
        }
        if (workers > 0)
            wake.notify_all();
        take_bands();
        if (workers == 0)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished == workers; });
        running = false;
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
    if (bands > 0)
        pool.run(bands, routine);
}

} // namespace platform
