// library/maths/random.cpp
#include "library/maths/random.h"

namespace skarn {

uint32_t random_number_seed = 1;

// Before start-up the program-wide generator behaves as if seeded with 1, as the runtime's did.
static uint32_t rand_seed = 1;

int rand()
{
    return lcg_random(&rand_seed);
}

void srand(uint32_t seed)
{
    rand_seed = seed;
}

uint32_t get_bios_random_number_seed()
{
    return 0;
}

void initialise_random_number_generator()
{
    random_number_seed = get_bios_random_number_seed();
    srand(random_number_seed);
}

} // namespace skarn
