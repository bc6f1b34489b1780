// library/maths/trig.h
#pragma once
#include <cstdint>

namespace skarn {

// Binary angles: 2^32 per turn, unsigned so that turning past a full circle wraps.
// Heading 0 points along +y, 0x40000000 (90 degrees) along +x; pitch is positive nose-up.
using binary_angle = uint32_t;
constexpr binary_angle angle_per_degree = 11930465;

// Q31 fractions: 0x7FFFFFFF is 1.0.
constexpr int32_t q31_one = 0x7FFFFFFF;

// The tables, filled once at start-up and never changed afterwards.
constexpr int sin_cos_table_size = 10241;  // 8192 steps a turn, 2048 more for the cosine
constexpr int arcsin_table_size = 8193;
constexpr int arccos_table_size = 8193;
constexpr int arctan_table_size = 4097;
extern int32_t sin_cos_table[sin_cos_table_size];  // Q31 sine of step i
extern int32_t arcsin_table[arcsin_table_size];    // binary angle of asin(i / 8192)
extern int32_t arccos_table[arccos_table_size];    // binary angle of acos(i / 8192)
extern int32_t arctan_table[arctan_table_size];    // binary angle of atan(i / 4096)

void initialise_maths_library();
void initialise_trig_tables();

// A binary angle rounded to the nearest of the 8192 table steps (0 .. 8192).
inline uint32_t sin_cos_index(binary_angle a)
{
    return (a >> 19) + ((a >> 18) & 1);
}

inline int32_t table_sine(binary_angle a)
{
    return sin_cos_table[sin_cos_index(a)];
}

inline int32_t table_cosine(binary_angle a)
{
    return sin_cos_table[sin_cos_index(a) + 2048];
}

// A Q31 magnitude rounded to the nearest of the 8192 inverse-table steps (0 .. 8192).
inline uint32_t arc_index(int32_t f)
{
    uint32_t m = f < 0 ? 0u - static_cast<uint32_t>(f) : static_cast<uint32_t>(f);
    return (m >> 18) + ((m >> 17) & 1);
}

// Arcsine of a Q31 fraction as a binary angle between -90 and +90 degrees.
inline binary_angle table_arcsin(int32_t f)
{
    uint32_t a = static_cast<uint32_t>(arcsin_table[arc_index(f)]);
    return f < 0 ? 0u - a : a;
}

// Arccosine of a Q31 fraction as a binary angle between 0 and 180 degrees.
inline binary_angle table_arccos(int32_t f)
{
    uint32_t a = static_cast<uint32_t>(arccos_table[arc_index(f)]);
    return f < 0 ? 0x80000000u - a : a;
}

// Heading of the vector (x, y), clockwise from +y.
binary_angle iarctan360f(int32_t x, int32_t y);

// Ranges. The exact one saturates at 0x7FFFFFFF, the longest length an int32 holds.
int32_t get_3d_range(int32_t x, int32_t y, int32_t z);
int32_t get_approx_2d_range(int32_t x, int32_t y);
int32_t get_approx_3d_range(int32_t x, int32_t y, int32_t z);

// Floors of square roots; isqrt64 takes its argument as low and high words.
uint32_t isqrt(uint32_t n);
uint32_t isqrt64(uint32_t low, uint32_t high);

// The start-up division check; its result is x * (1 / x).
double test_pentium(double x);

} // namespace skarn
