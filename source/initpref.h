// source/initpref.h
#pragma once
#include <cstdint>

namespace skarn {

// Start-up preferences: the one place where the preference values become the program's state,
// at start-up and again when the player comes back from the configuration program.

// The sound switches, reset on every run of process_preferences.
extern int32_t sound_speech_enabled;    // "Sound Speech"
extern int32_t sound_music_enabled;
extern int32_t sound_effects_enabled;   // nonzero: effects play
extern int32_t sound_effects_minimal;   // nonzero: the sample bank is read at start-up
extern int32_t animations_enabled;      // 0: no movies play

extern int32_t default_visual_range;    // sectors, used and written when "Visual Range" is absent
extern int32_t visual_slider_value;     // the detail preset x 10, for the preferences screen

// Reads every preference in its fixed order; 1.
int32_t process_preferences();
// A detail preset 0-9 becomes the 3D detail settings; returns preset x 10. Any other number
// changes nothing and returns 0.
int32_t set_generic_game_detail(int32_t preset);
// "Forces Type" into forces_type, kept to the rows of the forces table.
void read_forces_type();
// Every preference is written when it changes: nothing is left to save.
void save_preferences();

} // namespace skarn
