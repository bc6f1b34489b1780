// source/menus/speech.cpp
#include "source/menus/speech.h"

namespace skarn {

// Does nothing when called, so music and speech stay as they were.
void stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing() {}

} // namespace skarn
