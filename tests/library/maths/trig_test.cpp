// tests/library/maths/trig_test.cpp
#include "library/maths/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

using namespace skarn;

// Checks the sine, arcsine, arccosine and arctangent tables against long double functions, then
// the lookups built on them, and lastly the integer ranges and square roots. Angles are 32-bit
// fractions of a turn, so 0x40000000 is a quarter turn and arithmetic on them wraps. The tables
// are shared and filled by initialise_maths_library, which the tests that look something up call
// first. Roots and lengths are verified by squaring the answer in a wider type, which avoids
// trusting a floating-point root.
static constexpr long double true_pi = 3.141592653589793238462643383279502884L;
static constexpr int32_t int32_min = INT32_MIN;

// Entries are truncated toward zero, so each lies at most one unit nearer zero than the
// function; the tables' slightly long 2 pi moves them by less than 0.002 more.
static void expect_truncation_of(long double exact, int32_t entry, const char* table, int i)
{
    // Measured toward zero for both signs: an exact 1.7 stored as 1 and an exact -1.7 stored as -1
    // both give 0.7.
    long double shortfall = exact < 0 ? entry - exact : exact - entry;
    EXPECT_GE(shortfall, -0.002L) << table << " " << i;
    EXPECT_LT(shortfall, 1.002L) << table << " " << i;
}

TEST(initialise_trig_tables, every_entry_is_the_function_truncated)
{
    initialise_maths_library();
    for (int i = 0; i < sin_cos_table_size; i++)
        expect_truncation_of(std::sin(2 * true_pi * i / 8192) * 2147483647.0L, sin_cos_table[i],
                             "sine", i);
    // Units per radian, with a turn taken as 2^32 - 1. That is why a quarter turn, 1073741823.75,
    // is stored as 0x3FFFFFFF and an eighth as 0x1FFFFFFF.
    long double turn = 4294967295.0L / (2 * true_pi);
    for (int i = 0; i < arcsin_table_size; i++) {
        expect_truncation_of(std::asin(i / 8192.0L) * turn, arcsin_table[i], "asin", i);
        expect_truncation_of(std::acos(i / 8192.0L) * turn, arccos_table[i], "acos", i);
    }
    for (int i = 0; i < arctan_table_size; i++)
        expect_truncation_of(std::atan(i / 4096.0L) * turn, arctan_table[i], "atan", i);

    EXPECT_EQ(sin_cos_table[0], 0);
    EXPECT_GE(sin_cos_table[2048], 2147483646);
    EXPECT_EQ(sin_cos_table[4096], 0);
    EXPECT_EQ(arcsin_table[0], 0);
    EXPECT_EQ(arcsin_table[8192], 0x3FFFFFFF);
    EXPECT_EQ(arccos_table[0], 0x3FFFFFFF);
    EXPECT_EQ(arccos_table[8192], 0);
    EXPECT_EQ(arctan_table[4096], 0x1FFFFFFF);
}

TEST(table_sine, rounds_the_angle_to_the_nearest_step)
{
    initialise_maths_library();
    // A step is 0x80000, so the index changes at odd multiples of 0x40000. Angles from 0xFFFC0000
    // up round to 8192 and do not wrap to 0, so the table needs an entry for the full turn.
    struct { binary_angle angle; uint32_t index; } cases[] = {
        {0, 0}, {0x3FFFF, 0}, {0x40000, 1}, {0x80000, 1}, {0xBFFFF, 1}, {0xC0000, 2},
        {0x40000000, 2048}, {0x80000000, 4096}, {0xFFFBFFFF, 8191}, {0xFFFC0000, 8192},
        {0xFFFFFFFF, 8192},
    };
    for (auto c : cases) {
        EXPECT_EQ(sin_cos_index(c.angle), c.index) << std::hex << c.angle;
        EXPECT_EQ(table_sine(c.angle), sin_cos_table[c.index]);
        // Cosine is sine a quarter turn, or 2048 entries, further on. With an index as high as
        // 8192 the table must reach entry 10240.
        EXPECT_EQ(table_cosine(c.angle), sin_cos_table[c.index + 2048]);
    }
    // A whole turn less one unit is the same as no turn at all.
    EXPECT_LE(std::abs(table_sine(0xFFFFFFFF)), 1);
    EXPECT_GE(table_cosine(0xFFFFFFFF), 2147483646);
    EXPECT_LE(table_cosine(0x80000000), -2147483646);
}

TEST(table_arcsin, is_odd_and_reaches_a_quarter_turn_at_one)
{
    initialise_maths_library();
    // Negative fractions mirror the positive ones: the arcsine is negated modulo a turn, and the
    // arccosine is taken from 0x80000000. int32_min has no positive counterpart in 32 bits and
    // must behave like -1.0.
    struct { int32_t fraction; binary_angle arcsin; binary_angle arccos; } cases[] = {
        {0, 0, 0x3FFFFFFF},
        {q31_one, 0x3FFFFFFF, 0},
        {-q31_one, 0u - 0x3FFFFFFFu, 0x80000000u},
        {int32_min, 0u - 0x3FFFFFFFu, 0x80000000u},
        {0x40000000, static_cast<binary_angle>(arcsin_table[4096]),
         static_cast<binary_angle>(arccos_table[4096])},
    };
    for (auto c : cases) {
        EXPECT_EQ(table_arcsin(c.fraction), c.arcsin) << c.fraction;
        EXPECT_EQ(table_arccos(c.fraction), c.arccos) << c.fraction;
    }
    // Half of 1.0 is the sine of 30 degrees.
    int64_t error = int64_t{table_arcsin(0x40000000)} - 30 * int64_t{angle_per_degree};
    EXPECT_LE(std::abs(error), 16);
}

TEST(iarctan360f, gives_axes_and_diagonals_exactly)
{
    initialise_maths_library();
    // Headings run from +y toward +x, and the zero vector gives 0. The diagonals must be exactly
    // 0x20000000 although the last arctangent entry is 0x1FFFFFFF, so they cannot be a bare table
    // value.
    struct { int32_t x, y; binary_angle heading; } cases[] = {
        {0, 0, 0}, {0, 7, 0}, {0, -7, 0x80000000}, {1, 0, 0x40000000}, {-1, 0, 0xC0000000},
        {5, 5, 0x20000000}, {5, -5, 0x60000000}, {-5, -5, 0xA0000000}, {-5, 5, 0xE0000000},
        {int32_min, 0, 0xC0000000}, {0, int32_min, 0x80000000}, {int32_min, int32_min, 0xA0000000},
    };
    for (auto c : cases)
        EXPECT_EQ(iarctan360f(c.x, c.y), c.heading) << c.x << ", " << c.y;
    binary_angle nearly_north = iarctan360f(1, 1000000);
    EXPECT_LT(nearly_north, angle_per_degree / 100);
    EXPECT_EQ(iarctan360f(-1, 1000000), 0u - nearly_north);
}

TEST(iarctan360f, agrees_with_atan2_within_a_table_step)
{
    initialise_maths_library();
    std::mt19937 rng(1111);
    // The arctangent table is indexed by the rounded ratio, a step of 1/4096.
    const double tolerance = 4294967296.0 / (2 * M_PI) * (1.0 / 4096) + 2;
    auto check = [&](int32_t x, int32_t y) {
        if (x == 0 && y == 0)
            return;
        double exact = std::atan2(double(x), double(y)) / (2 * M_PI) * 4294967296.0;
        int64_t expected = static_cast<int64_t>(std::llround(exact)) & 0xFFFFFFFF;
        // Compared round the circle: a result of 0xFFFFFFFF against an expected 0 gives 0xFFFFFFFF
        // here, which the next step turns into -1.
        int64_t difference = (int64_t{iarctan360f(x, y)} - expected) & 0xFFFFFFFF;
        if (difference > 0x80000000)
            difference -= 0x100000000;
        EXPECT_LE(std::abs(difference), tolerance) << x << ", " << y;
    };
    for (int i = 0; i < 4000; i++) {
        int shift = rng() % 31;
        check(static_cast<int32_t>(rng()) >> shift, static_cast<int32_t>(rng()) >> (rng() % 31));
    }
    check(0x7FFFFFFF, int32_min);
    check(int32_min, 0x7FFFFFFF);
    check(int32_min, 1);
}

TEST(get_3d_range, is_the_exact_floor_of_the_length)
{
    struct { int32_t x, y, z, range; } cases[] = {
        {0, 0, 0, 0}, {3, 4, 12, 13}, {-3, -4, -12, 13}, {1, 1, 0, 1},
        {(1 << 28) - 1, 0, 0, (1 << 28) - 1},      // a square that double precision rounds
        {0x7FFFFFFF, 0, 0, 0x7FFFFFFF}, {0, int32_min, 0, 0x7FFFFFFF},
        {int32_min, int32_min, int32_min, 0x7FFFFFFF},  // too long for an int32: saturates
        {0x40000000, 0x40000000, 0, 0x5A827999},
    };
    for (auto c : cases)
        EXPECT_EQ(get_3d_range(c.x, c.y, c.z), c.range) << c.x << ", " << c.y << ", " << c.z;

    std::mt19937 rng(2222);
    for (int i = 0; i < 4000; i++) {
        int32_t v[3];
        // Shifting by at least 1 keeps components within 2^30 and the length below 2^31, so
        // saturation never spoils the floor check below.
        for (int32_t& c : v)
            c = static_cast<int32_t>(rng()) >> (1 + rng() % 31);
        unsigned __int128 sum = 0;
        for (int32_t c : v)
            sum += static_cast<unsigned __int128>(int64_t{c} * c);
        unsigned __int128 r = static_cast<uint32_t>(get_3d_range(v[0], v[1], v[2]));
        EXPECT_LE(r * r, sum);
        EXPECT_GT((r + 1) * (r + 1), sum);
    }
}

TEST(get_approx_3d_range, adds_a_quarter_of_the_smaller_components)
{
    struct { int32_t x, y; int32_t range; } cases_2d[] = {
        {3, 4, 4}, {4, 3, 4}, {-8, 4, 9}, {0, -100, 100}, {int32_min, int32_min, 0x7FFFFFFF},
    };
    for (auto c : cases_2d)
        EXPECT_EQ(get_approx_2d_range(c.x, c.y), c.range) << c.x << ", " << c.y;

    // The quarters are truncated one by one: (3, 3, 3) gives 3 + 0 + 0 = 3, whereas a quarter of
    // the sum 6 would add 1. For (100, -40, 8) it is 100 + 10 + 2.
    struct { int32_t x, y, z; int32_t range; } cases_3d[] = {
        {1, 2, 2, 2}, {0, 0, -100, 100}, {100, -40, 8, 112}, {-8, 100, 40, 112},
        {3, 3, 3, 3}, {int32_min, 0, 0, 0x7FFFFFFF}, {0x7FFFFFFF, 4, 4, 0x7FFFFFFF},
    };
    for (auto c : cases_3d)
        EXPECT_EQ(get_approx_3d_range(c.x, c.y, c.z), c.range) << c.x << ", " << c.y << ", " << c.z;
}

TEST(isqrt, is_the_floor_of_the_square_root)
{
    struct { uint32_t n, root; } cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4},
        {0xFFFE0000, 65534}, {0xFFFE0001, 65535}, {0xFFFFFFFF, 65535},
    };
    for (auto c : cases)
        EXPECT_EQ(isqrt(c.n), c.root) << c.n;

    struct { uint64_t n; uint32_t root; } cases64[] = {
        {0, 0}, {1, 1}, {15, 3}, {uint64_t{1} << 62, 0x80000000u}, {(uint64_t{1} << 62) - 1, 0x7FFFFFFF},
        {0xFFFFFFFE00000001u, 0xFFFFFFFFu}, {0xFFFFFFFE00000000u, 0xFFFFFFFEu},
        {0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFu},
    };
    // The low word is passed first, then the high one.
    for (auto c : cases64)
        EXPECT_EQ(isqrt64(static_cast<uint32_t>(c.n), static_cast<uint32_t>(c.n >> 32)), c.root) << c.n;

    std::mt19937_64 rng(3333);
    for (int i = 0; i < 3000; i++) {
        uint64_t n = rng() >> (rng() % 64);
        uint64_t r = isqrt64(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32));
        EXPECT_LE(static_cast<unsigned __int128>(r) * r, n);
        // r + 1 can be 2^32, whose square needs 65 bits, hence the 128-bit product.
        EXPECT_GT(static_cast<unsigned __int128>(r + 1) * (r + 1), n);
        uint32_t small = static_cast<uint32_t>(n);
        uint64_t s = isqrt(small);
        EXPECT_LE(s * s, small);
        EXPECT_GT((s + 1) * (s + 1), small);
    }
}

TEST(test_pentium, divides_correctly)
{
    EXPECT_DOUBLE_EQ(test_pentium(4195835.0), 1.0);
}
