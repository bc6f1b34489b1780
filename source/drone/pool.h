// source/drone/pool.h
#pragma once
#include <cstdint>

namespace skarn {

// Compacts a pool of records with an in-use byte after bulk deletions: each free entry below
// the count takes the highest entry in use, moved by `move` (which repairs every link into the
// record), until the used entries are exactly 0 .. count - 1. Returns the new count.
template <typename Record, typename Move>
int32_t compact_pool(Record* pool, int32_t count, Move move)
{
    for (int32_t i = 0; i < count; i++) {
        if (pool[i].in_use)
            continue;
        int32_t j = count - 1;
        while (j > 0 && !pool[j].in_use)
            j--;
        if (j > i) {
            count = j;
            move(&pool[j], &pool[i]);
            pool[j].in_use = 0;
        } else {
            return i == 0 ? j : j + 1;
        }
    }
    return count;
}

} // namespace skarn
