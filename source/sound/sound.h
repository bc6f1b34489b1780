// source/sound/sound.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

// Volumes after the start-up mapping: master 0-63, the others 0-9.
extern int32_t sound_master_volume;
extern int32_t sound_music_volume;
extern int32_t sound_speech_volume;
extern int32_t sound_effects_volume;
extern int32_t direct_sound_3d;        // 1 while hardware 3D sound is in use

extern int32_t radio_channel;          // -1 when none
extern int32_t cockpit_channel;
extern int32_t afterburner_channel;
extern int32_t gun_playing;
extern int32_t current_engine_sound_effect;

// Once at start-up, after the display: preferences, the effect table and the sample bank.
void initialise_sound();
void deinitialise_sound();
void load_sound_preferences();

void set_sound_master_volume(int32_t volume);
void set_sound_music_volume(int32_t volume);
void set_sound_speech_volume(int32_t volume);
void set_sound_effects_volume(int32_t volume);

// Each plays nothing and returns -1 while sound is off, effects are disabled or the effect has
// no sample bytes; otherwise it returns the channel (which plays nothing when every cached
// buffer is busy).
int32_t play_sound(int32_t effect, int32_t channel, int32_t volume, int32_t pan);
// Positional when both the position and the velocity are given; the volume is not scaled by
// the master volume.
int32_t play_3d_sound_effect(int32_t effect, int32_t channel, const vec3d* position,
                             const vec3d* velocity, int32_t volume);
void set_channel_panning(int32_t channel, int32_t pan);
void set_channel_volume(int32_t channel, int32_t volume);

void stop_sound_effect(int32_t effect);
// The number of channels playing the effect; 0 while sound is off.
int32_t sound_is_currently_playing(int32_t effect);
void stop_gattling_gun_sound();
void stop_game_sounds();
void stop_game_sounds_except_explosions();

// True while more than 8 channels play explosion and gun effects (7 to 11 and 21).
int should_i_play_yet_ANOTHER_explosion_slash_gun_sound_or_should_i_let_morv_access_to_the_other_ninety_nine_percent_of_the_sounds();

void set_current_engine_sound(int32_t effect);
void set_current_rotor_sound(int32_t effect);
int32_t get_current_engine_sound();
int32_t get_current_callsign_sound_effect(int32_t flag);

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void play_delayed_sound_effect(int32_t sample, int32_t delay, int32_t a, int32_t b);
void initialise_sound_queue();
void reset_all_sounds();
void process_sound_queue();
void iterate_game_object_sounds();

} // namespace skarn
