// tests/support/peak_memory.h
// The most heap a piece of code held at once beyond what was held when it began, measured
// through the sanitizers' allocation hooks. Builds without a sanitizer have no hooks:
// peak_memory_available() is then false and the tests that need it skip.
#pragma once
#include <atomic>
#include <cstddef>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

namespace test_support {

inline std::atomic<long long> heap_now, heap_peak;

inline void note_malloc(const volatile void*, size_t size)
{
    long long now = heap_now += static_cast<long long>(size);
    long long peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {}
}

inline void note_free(const volatile void* p)
{
    if (p)
        heap_now -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}

inline bool peak_memory_available()
{
    static bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                            __sanitizer_install_malloc_and_free_hooks(note_malloc, note_free) != 0;
    return installed;
}

// Bytes above the starting level at the highest point while body ran.
template <typename Body>
long long peak_memory_of(Body&& body)
{
    peak_memory_available();
    long long start = heap_now.load();
    heap_peak.store(start);
    body();
    return heap_peak.load() - start;
}

} // namespace test_support
