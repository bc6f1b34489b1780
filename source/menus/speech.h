// source/menus/speech.h
#pragma once

namespace skarn {

// A spoken briefing that the player leaves gives the sound back to the music; without speech
// there is nothing to hand back yet.
void stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();

} // namespace skarn
