// library/maths/random.h
#pragma once
#include <cstdint>

namespace skarn {

// Every generator of the program is the same linear congruential rule:
// x = x * 1103515245 + 12345 (32-bit wrap-around), value (x >> 16) & 0x7FFF.

// The shared state that game code steps itself; 1 before start-up, 0 after it.
extern uint32_t random_number_seed;

// One step of the rule on a user's own seed: lcg_step returns the new state, lcg_random the
// value 0 .. 32767 taken from it.
inline uint32_t lcg_step(uint32_t* seed)
{
    *seed = *seed * 1103515245u + 12345u;
    return *seed;
}

inline int32_t lcg_random(uint32_t* seed)
{
    return static_cast<int32_t>((lcg_step(seed) >> 16) & 0x7FFF);
}

// The program-wide generator with its own state (0 .. 32767), seeded 0 at start-up.
int rand();
void srand(uint32_t seed);

uint32_t get_bios_random_number_seed();  // always 0
void initialise_random_number_generator();

} // namespace skarn
