// library/system/timer.cpp
#include "library/system/timer.h"

#include <atomic>

namespace skarn {

db_16bit_block db_16bit;

int32_t fast_clock()
{
    return std::atomic_ref<int32_t>(db_16bit.tick_count).load(std::memory_order_relaxed) * 2;
}

int32_t clock() { return fast_clock(); }

} // namespace skarn
