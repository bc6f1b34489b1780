// library/maths/trig.cpp
#include "library/maths/trig.h"

#include <cmath>

#include "library/maths/random.h"

namespace skarn {

// Fills the sine and inverse-trigonometric tables once from floating point, then answers headings,
// vector lengths and square roots as integers. initialise_maths_library must run before any table
// lookup or iarctan360f, because the arrays hold zeros until then. The range and root functions
// keep no state and need no table.
int32_t sin_cos_table[sin_cos_table_size];
int32_t arcsin_table[arcsin_table_size];
int32_t arccos_table[arccos_table_size];
int32_t arctan_table[arctan_table_size];

// The tables were always built with this value of 2 pi; keeping it keeps every entry.
static constexpr long double two_pi = 6.28318530718L;

void initialise_maths_library()
{
    initialise_trig_tables();
    initialise_random_number_generator();
}

void initialise_trig_tables()
{
    // Index 8192 is a whole turn, reached when an angle rounds up, and the cosine adds 2048 to it,
    // so 10240 must be a valid entry. Scaling by 2^31 - 1 keeps a sine of 1.0 inside int32.
    for (int i = 0; i < sin_cos_table_size; i++)
        sin_cos_table[i] = static_cast<int32_t>(std::sin(two_pi * i / 8192.0L) * 2147483647.0L);
    for (int i = 0; i < arcsin_table_size; i++)
        arcsin_table[i] = static_cast<int32_t>(std::asin(i / 8192.0L) / two_pi * 4294967295.0L);
    for (int i = 0; i < arccos_table_size; i++)
        arccos_table[i] = static_cast<int32_t>(std::acos(i / 8192.0L) / two_pi * 4294967295.0L);
    for (int i = 0; i < arctan_table_size; i++)
        arctan_table[i] = static_cast<int32_t>(std::atan(i / 4096.0L) / two_pi * 4294967295.0L);
}

binary_angle iarctan360f(int32_t x, int32_t y)
{
    if (x == 0)
        return y >= 0 ? 0u : 0x80000000u;
    if (y == 0)
        return x > 0 ? 0x40000000u : 0xC0000000u;
    if (x == y)
        return x > 0 ? 0x20000000u : 0xA0000000u;
    if (int64_t{x} == -int64_t{y})
        return x > 0 ? 0x60000000u : 0xE0000000u;

    // Widened first, because the magnitude of the lowest int32 does not fit in 32 bits.
    int64_t ax = x < 0 ? -int64_t{x} : x;
    int64_t ay = y < 0 ? -int64_t{y} : y;
    bool steep = ax < ay;  // nearer the y axis than the x axis
    int64_t smaller = steep ? ax : ay;
    int64_t larger = steep ? ay : ax;
    int64_t r = (smaller << 31) / larger;  // Q31 ratio below 1.0
    // The ratio is rounded to the nearest step; one just below 1.0 rounds up to 4096, the last
    // entry.
    uint32_t t = static_cast<uint32_t>(arctan_table[(r >> 19) + ((r >> 18) & 1)]);

    // t is measured from the nearer axis, so each octant adds it to or subtracts it from that
    // axis's heading.
    if (x > 0 && y > 0)
        return steep ? t : 0x40000000u - t;
    if (x > 0)
        return steep ? 0x80000000u - t : 0x40000000u + t;
    if (y > 0)
        return steep ? 0u - t : t - 0x40000000u;
    return steep ? 0x80000000u + t : 0xC0000000u - t;
}

int32_t get_3d_range(int32_t x, int32_t y, int32_t z)
{
    // The sum of three squares of int32 stays below 2^64, so it is held exactly; the square
    // root is then made exact around the floating-point estimate.
    uint64_t sum = static_cast<uint64_t>(int64_t{x} * x) + static_cast<uint64_t>(int64_t{y} * y) +
                   static_cast<uint64_t>(int64_t{z} * z);
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(sum)));
    while (r * r > sum)
        r--;
    while ((r + 1) * (r + 1) <= sum)
        r++;
    return r > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(r);
}

static int64_t magnitude(int32_t v)
{
    return v < 0 ? -int64_t{v} : v;
}

static int32_t saturate_length(int64_t v)
{
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(v);
}

// The larger side plus a quarter of the smaller: (300, 400) gives 475 where the true length is
// 500.
int32_t get_approx_2d_range(int32_t x, int32_t y)
{
    int64_t a = magnitude(x);
    int64_t b = magnitude(y);
    int64_t larger = a > b ? a : b;
    int64_t smaller = a > b ? b : a;
    return saturate_length((4 * larger + smaller) >> 2);
}

int32_t get_approx_3d_range(int32_t x, int32_t y, int32_t z)
{
    int64_t a = magnitude(x);
    int64_t b = magnitude(y);
    int64_t c = magnitude(z);
    int64_t range;
    if (a >= b && a >= c)
        range = a + (b >> 2) + (c >> 2);
    else if (b >= c)
        range = b + (a >> 2) + (c >> 2);
    else
        range = c + (a >> 2) + (b >> 2);
    return saturate_length(range);
}

uint32_t isqrt(uint32_t n)
{
    // A zero would never meet the mask, and the loop below would not end.
    if (n == 0)
        return 0;
    // Mask and r move together: the highest non-zero bit pair of n fixes the top bit of the root.
    // For 10 that is r = 2; trying 1 more gives 9, which fits, so the result is 3.
    uint32_t mask = 0xC0000000u;
    uint32_t r = 0x8000;
    while ((n & mask) == 0) {
        mask >>= 2;
        r >>= 1;
    }
    for (uint32_t d = r >> 1; d != 0; d >>= 1) {
        r += d;
        uint32_t square = r * r;
        if (square == n)
            return r;
        if (square > n)
            r -= d;
    }
    return r;
}

uint32_t isqrt64(uint32_t low, uint32_t high)
{
    uint64_t n = (uint64_t{high} << 32) | low;
    if (n == 0)
        return 0;
    uint64_t mask = 0xC000000000000000u;
    uint32_t r = 0x80000000u;
    while ((n & mask) == 0) {
        mask >>= 2;
        r >>= 1;
    }
    for (uint32_t d = r >> 1; d != 0; d >>= 1) {
        r += d;
        // The product is widened, since r can need all 32 bits here.
        uint64_t square = uint64_t{r} * r;
        if (square == n)
            return r;
        if (square > n)
            r -= d;
    }
    return r;
}

double test_pentium(double x)
{
    return x * (1.0 / x);
}

} // namespace skarn
