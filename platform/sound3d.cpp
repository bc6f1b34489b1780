// platform/sound3d.cpp
#include "platform/sound3d.h"

#include <algorithm>
#include <cmath>

namespace platform {

static constexpr double metres_per_second = 342.9;
static constexpr double pi = 3.14159265358979323846;

double speed_of_sound(const sound_listener& listener)
{
    double factor = listener.distance_factor > 0.0 ? listener.distance_factor : 1.0;
    return metres_per_second / factor;
}

int32_t bearing_pan(double right, double forward)
{
    if (right == 0.0 && forward == 0.0)
        return 0;
    double a = std::fabs(std::atan2(right, forward));
    if (a > pi / 2)
        a = pi - a;
    int32_t s = static_cast<int32_t>(std::sin(a) * 0x8000);
    int32_t p = right < 0.0 ? 0x8000 - s : std::min(0x8000 + s, 0xFFFF);
    // The game's pan scale (0 full left, 0x8000 centre, 0xFFFF full right) in hundredths of dB.
    if (p > 0x7FFF)
        return static_cast<int32_t>((int64_t{p} * 10000 - 327680000) / 0x7FFF);
    return static_cast<int32_t>(int64_t{p} * 10000 / 0x8000 - 10000);
}

positional_effect positional_sound(const sound_3d_state& state, const sound_listener& listener)
{
    positional_effect e{1.0, 0, 1.0};
    if (state.mode == sound_3d_disabled)
        return e;
    const sound_vector& p = state.position;
    double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (r > state.maximum) {
        e.gain = 0.0;       // muted at the maximum distance
        return e;
    }
    if (r > state.minimum && r > 0.0) {
        double rolloff = listener.rolloff_factor;
        e.gain = state.minimum / (state.minimum + rolloff * (r - state.minimum));
    }
    e.pan = bearing_pan(p.x, p.z);
    if (r > 0.0 && listener.doppler_factor > 0.0) {
        // Head-relative velocities are already relative to the listener.
        const sound_vector& v = state.velocity;
        double approach = -(v.x * p.x + v.y * p.y + v.z * p.z) / r;
        double c = speed_of_sound(listener);
        double d = c - listener.doppler_factor * approach;
        e.doppler = c / std::max(d, 0.1 * c);   // no faster than ten times the rate
    }
    return e;
}

} // namespace platform
