// source/sound/hisound.cpp
#include "source/sound/hisound.h"

namespace skarn {

constexpr int32_t sound_shape_slots = 2136;
static int32_t object_default_sound[sound_shape_slots];

void initialise_object_sounds() {}
void clear_object_sound_slots() {}

void set_object_default_sound(int32_t shape, int32_t effect)
{
    if (shape < 0 || shape >= sound_shape_slots)
        return;
    // Stored one up, so that the zeroed table reads as none.
    object_default_sound[shape] = effect + 1;
}

int32_t get_object_default_sound(int32_t shape)
{
    if (shape < 0 || shape >= sound_shape_slots)
        return -1;
    return object_default_sound[shape] - 1;
}

} // namespace skarn
