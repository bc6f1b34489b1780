// tests/library/maths/random_test.cpp
#include "library/maths/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library/maths/trig.h"

using namespace skarn;

// The rule worked out in 64 bits and reduced modulo 2^32, apart from the code under test.
static std::vector<int> expected_values(uint64_t seed, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; i++) {
        // With seed below 2^32 the product stays below 2^63, so the 64-bit arithmetic is exact
        // before the reduction.
        seed = (seed * 1103515245 + 12345) % 4294967296;
        values.push_back(static_cast<int>((seed / 65536) % 32768));
    }
    return values;
}

static std::vector<int> draw(int count)
{
    // The namespace is spelled out because the C library has a rand of its own.
    std::vector<int> values;
    for (int i = 0; i < count; i++)
        values.push_back(skarn::rand());
    return values;
}

TEST(initialise_random_number_generator, seeds_both_generators_with_zero)
{
    // These two checks need the state the process starts with, so no earlier test in the same run
    // may have seeded or drawn.
    EXPECT_EQ(random_number_seed, 1u);
    EXPECT_EQ(draw(20), expected_values(1, 20));  // before start-up: as if seeded with 1

    initialise_maths_library();
    EXPECT_EQ(random_number_seed, 0u);
    EXPECT_EQ(draw(20), expected_values(0, 20));
}

TEST(rand, follows_the_rule_from_seeds_zero_and_one)
{
    skarn::srand(0);
    std::vector<int> from_zero = draw(1000);
    EXPECT_EQ(from_zero, expected_values(0, 1000));
    // Seed 0 steps to 12345, and 12345 / 65536 is 0, so the first draw is 0.
    EXPECT_EQ(from_zero[0], 0);
    EXPECT_EQ(from_zero[1], 21468);

    skarn::srand(1);
    std::vector<int> from_one = draw(1000);
    EXPECT_EQ(from_one, expected_values(1, 1000));
    EXPECT_EQ(from_one[0], 16838);

    for (int v : from_zero) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

TEST(lcg_random, steps_a_users_own_seed_apart_from_the_others)
{
    initialise_maths_library();
    uint32_t own = 1;
    // The step stores the new state and also returns it: 1 * 1103515245 + 12345 = 1103527590. The
    // lcg_random call below steps once more, hence the second expected value.
    uint32_t state = lcg_step(&own);
    EXPECT_EQ(state, 1103527590u);
    EXPECT_EQ(own, state);
    EXPECT_EQ(lcg_random(&own), expected_values(1, 2)[1]);

    // Neither the shared seed nor the program-wide generator moved.
    EXPECT_EQ(random_number_seed, 0u);
    EXPECT_EQ(draw(3), expected_values(0, 3));

    uint32_t top = 0xFFFFFFFF;  // wraps without overflow
    EXPECT_EQ(lcg_step(&top), static_cast<uint32_t>((0xFFFFFFFFull * 1103515245 + 12345) % 4294967296));
}
