// platform/bands3d.cpp
#include "platform/bands3d.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct band_pool {
    std::mutex mutex;
    std::condition_variable wake, done;
    std::vector<std::thread> threads;
    int32_t count = 1;
    uint32_t generation = 0;
    int32_t finished = 0;
    bool quit = false;
    int32_t bands = 0;                  // of the run in progress
    band_routine routine = nullptr;
    std::atomic<int32_t> next_band{0};

    void take_bands()
    {
        for (;;) {
            int32_t b = next_band.fetch_add(1);
            if (b >= bands)
                return;
            routine(b);
        }
    }
    void worker(uint32_t seen)
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return quit || generation != seen; });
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
        count = 1;
    }
    void start(int32_t n)
    {
        stop();
        count = n;
        uint32_t now = generation;      // no worker is running: stop() joined them all
        for (int32_t i = 1; i < n; ++i)
            threads.emplace_back([this, now] { worker(now); });
    }
    void run(int32_t band_count, band_routine r)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = 0;
            bands = band_count;
            routine = r;
            next_band.store(0);
            ++generation;
        }
        wake.notify_all();
        take_bands();
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished == count - 1; });
    }
    ~band_pool() { stop(); }
};
static band_pool pool;

void set_band_threads(int32_t threads)
{
    threads = std::clamp<int32_t>(threads, 1, 64);
    if (threads != pool.count)
        pool.start(threads);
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
