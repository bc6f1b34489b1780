// source/sound/gamefx.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

// The entry points the flight code calls for its sounds. The object sounds and the cockpit
// effects will play them; until then the first two return -1, the next ones their argument,
// and the rest do nothing.
int32_t play_sound_effect(int32_t effect);
int32_t play_hacked_sound_effect(int32_t effect);
int32_t play_explosion1_sound(int32_t value);
int32_t play_cockpit_effect(int32_t value);
int32_t play_radio_effect(int32_t value);
int32_t stop_afterburner_sound(int32_t value);
int32_t stop_stall_warning_sound(int32_t value);
int32_t start_freefall_sound(int32_t value);
int32_t start_powered_weapon_sound(int32_t value);
int32_t set_missile_locked_onto_me_rate(int32_t value);
void set_afterburner_sound_volume(int32_t value);
void set_rotor_rate(int32_t value);
void set_engine_sound_rate(int32_t value);
void set_engine_sound_volume(int32_t value);
void set_engine_sound_pan(int32_t value);
void play_explosion2_sound();
void play_explosion3_sound();
void play_crash_sound();
void play_damage_sound();
void play_hit_metal_sound();
void play_failure_sound();
void start_afterburner_sound();
void start_gattling_gun_sound();
void start_cannon_gun_sound();
void stop_cannon_gun_sound();
void play_missile1_sound();
void play_missile2_sound();
void play_missile3_sound();
void play_missile4_sound();
void play_missile_warning_sound();
void play_vmax_speed_sound();
void play_incoming_sound();
void play_lockon_sound();
void play_threat_sound();
void play_radio1_sound();
void play_radio2_sound();
void play_radio3_sound();
void play_radio4_sound();
void play_wso_active_sound();
void play_wso_off_sound();
void play_threat_warning_effect();
// The bandits call at a clock position 0-11 (0 twelve o'clock), high when above: empty.
int32_t play_bandits_effect(int32_t clock, int32_t high, int32_t forced);
void start_rotor1_sound();
void start_rotor2_sound();
void start_heli_sound();
void start_jet_sound();
void start_train_sound();
void start_truck_sound();
void start_tank_sound();
void start_unpowered_weapon_sound();
void stop_rotor_sound();
void stop_engine_sound();
void allocate_sound_memory();
void play_ping_clik_sound();
void start_stall_warning_sound();
void start_sidewinder_lock_on_sound();
void stop_sidewinder_lock_on_sound();
void play_engine_start_up_sound();
void play_engine_wind_down_sound();
void start_missile_locked_onto_me_sound();
void stop_missile_locked_onto_me_sound();

// A cockpit effect by number, unless the same one is playing; 1 when it started. Until the
// cockpit effects play, each is noted with its number (source/calllog.h), the last number asked
// for and the count of calls are kept for the warnings' tests, and every one starts: nothing
// plays on, so none is already playing and stopping one does nothing.
int32_t play_cockpit_sound_effect(int32_t effect);
extern int32_t last_cockpit_sound_effect, cockpit_sound_effects_played;
void stop_cockpit_sound_effect(int32_t effect);
int32_t cockpit_sound_already_playing(int32_t effect);
// The playing rate of a cockpit effect as factor x its own rate (the AIM-9's seeker tone).
// Until the cockpit effects play, the last effect and factor asked for and the count of calls
// are kept.
void adjust_cockpit_sound_effect(int32_t effect, double factor);
extern int32_t last_adjusted_cockpit_effect, cockpit_effects_adjusted;
extern double last_cockpit_effect_factor;
// The missile-locked-onto-me warble's rate.
extern int32_t lock_onto_me_sound_frequency;

// A positional one-shot effect; until the object sounds play, the last sample asked for and the
// count of calls are kept.
void play_short_sound_effect(int32_t sample, const vec3d* position, const vec3d* velocity);
extern int32_t last_short_sound_effect, short_sound_effects_played;
// A random effect of a row of the random-sound table at the position; until the rows play, the
// last row asked for and the count of calls are kept.
void play_random_sound(int32_t row, const vec3d* position, const vec3d* velocity);
extern int32_t last_random_sound_row, random_sounds_played;

} // namespace skarn
