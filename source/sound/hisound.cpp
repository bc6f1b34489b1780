// source/sound/hisound.cpp
#include "source/sound/hisound.h"

namespace skarn {

void initialise_object_sounds() {}
void clear_object_sound_slots() {}

} // namespace skarn
