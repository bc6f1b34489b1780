// source/sound/hisound.h
#pragma once
#include <cstdint>

namespace skarn {

// Object sounds in flight: none yet.
void initialise_object_sounds();
void clear_object_sound_slots();

// The effect a shape sounds when nothing else is chosen, -1 none; the weapon tables' shape pass
// sets it. Shapes outside the library's 2136 slots are ignored (and read -1).
void set_object_default_sound(int32_t shape, int32_t effect);
int32_t get_object_default_sound(int32_t shape);

} // namespace skarn
