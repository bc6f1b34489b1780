// source/sound/hisound.h
#pragma once

namespace skarn {

// Object sounds in flight: none yet.
void initialise_object_sounds();
void clear_object_sound_slots();

} // namespace skarn
