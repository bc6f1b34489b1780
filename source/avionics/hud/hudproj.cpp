// source/avionics/hud/hudproj.cpp
#include "source/avionics/hud/hudproj.h"

#include <cmath>

namespace skarn {

static constexpr double pi = 3.14159265358979323846;
static constexpr double two_to_20 = 1048576.0;
static constexpr double two_to_31 = 2147483648.0;
static constexpr uint32_t ninety_degrees = 0x40000000u;

// Differences and sums of coordinates wrap rather than overflow.
static int32_t wrapping_sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
static int32_t wrapping_add(int32_t a, int64_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
static int32_t negated(int32_t v)
{
    return v == INT32_MIN ? INT32_MAX : -v;
}

// The bearing of (dx, dy) built from the right-hand half of the circle, so that a vector and its
// mirror image get exactly opposite bearings.
static int32_t signed_bearing(int32_t dx, int32_t dy)
{
    if (dx < 0 && dy >= 0)
        return static_cast<int32_t>(0u - iarctan360f(negated(dx), dy));
    if (dy < 0 && dx >= 0)
        return static_cast<int32_t>(0u - iarctan360f(dx, negated(dy)) - 0x80000000u);
    return static_cast<int32_t>(iarctan360f(dx, dy));
}

void calculate_rotation_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, binary_angle angle)
{
    const int32_t dx = wrapping_sub(*x, cx);
    const int32_t dy = wrapping_sub(*y, cy);
    const double fx = dx / two_to_20;
    const double fy = dy / two_to_20;
    const double r = std::sqrt(fx * fx + fy * fy) * two_to_20;

    const int32_t m = static_cast<int32_t>(static_cast<uint32_t>(signed_bearing(dx, dy)) - angle);
    double rx;
    double ry;
    if (m > static_cast<int32_t>(ninety_degrees)) {
        const double t = static_cast<int32_t>(static_cast<uint32_t>(m) - ninety_degrees) * pi / two_to_31;
        rx = r * std::cos(t);
        ry = -r * std::sin(t);
    } else if (m < -static_cast<int32_t>(ninety_degrees)) {
        const double t = static_cast<int32_t>(static_cast<uint32_t>(m) + ninety_degrees) * pi / two_to_31;
        rx = -r * std::cos(t);
        ry = r * std::sin(t);
    } else {
        const double t = m * pi / two_to_31;
        rx = r * std::sin(t);
        ry = r * std::cos(t);
    }
    // r is at most 2^31.5, so the truncated values fit 64 bits; the sum wraps like the inputs.
    *x = wrapping_add(cx, static_cast<int64_t>(rx));
    *y = wrapping_add(cy, static_cast<int64_t>(ry));
}

} // namespace skarn
