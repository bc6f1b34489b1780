// platform/sound3d.h
#pragma once
#include <cstdint>

#include "platform/soundmix.h"

namespace platform {

// What a positional buffer's place and motion do to it this block.
struct positional_effect {
    double gain;        // distance attenuation, 0 beyond the maximum distance
    int32_t pan;        // hundredths of a decibel, as the buffer pan
    double doppler;     // ratio of the heard rate to the buffer's rate
};

// The speed of sound, 342.9 m/s, in the listener's distance units.
double speed_of_sound(const sound_listener& listener);

positional_effect positional_sound(const sound_3d_state& state, const sound_listener& listener);

// The pan of a head-relative bearing: the angle of (right, forward) from straight ahead, folded
// in front of the head; its sine times 0x8000 moves the game's pan from the centre (0x8000), and
// that pan becomes hundredths of a decibel as the buffer pan takes it.
int32_t bearing_pan(double right, double forward);

} // namespace platform
