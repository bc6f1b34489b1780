// source/sound/gamefx.cpp
#include "source/sound/gamefx.h"

#include <cstdio>

#include "source/calllog.h"

namespace skarn {

// Answers the game's sound requests without playing anything. Most entry points are empty or hand
// back their argument, while the two cockpit ones write their number to the call log. Some of the
// later functions also keep the last request and a running count in globals. Nothing here resets
// those, so a reader who wants the effect of one action must compare the count before and after
// it.
int32_t play_sound_effect(int32_t) { return -1; }
int32_t play_hacked_sound_effect(int32_t) { return -1; }
int32_t play_explosion1_sound(int32_t value) { return value; }
// Silent: only its number is noted.
int32_t play_cockpit_effect(int32_t value)
{
    // Twelve bytes hold the longest int32_t, -2147483648, which is 11 characters, and the closing
    // null.
    char number[12];
    std::snprintf(number, sizeof number, "%d", value);
    note_call("play_cockpit_effect", number);
    return value;
}
int32_t play_radio_effect(int32_t value) { return value; }
int32_t stop_afterburner_sound(int32_t value) { return value; }
int32_t stop_stall_warning_sound(int32_t value) { return value; }
int32_t start_freefall_sound(int32_t value) { return value; }
int32_t start_powered_weapon_sound(int32_t value) { return value; }
int32_t set_missile_locked_onto_me_rate(int32_t value) { return value; }
void set_afterburner_sound_volume(int32_t) {}
void set_rotor_rate(int32_t) {}
void set_engine_sound_rate(int32_t) {}
void set_engine_sound_volume(int32_t) {}
void set_engine_sound_pan(int32_t) {}
void play_explosion2_sound() {}
void play_explosion3_sound() {}
void play_crash_sound() {}
void play_damage_sound() {}
void play_hit_metal_sound() {}
void play_failure_sound() {}
void start_afterburner_sound() {}
void start_gattling_gun_sound() {}
void start_cannon_gun_sound() {}
void stop_cannon_gun_sound() {}
void play_missile1_sound() {}
void play_missile2_sound() {}
void play_missile3_sound() {}
void play_missile4_sound() {}
void play_missile_warning_sound() {}
void play_vmax_speed_sound() {}
void play_incoming_sound() {}
void play_lockon_sound() {}
void play_threat_sound() {}
void play_radio1_sound() {}
void play_radio2_sound() {}
void play_radio3_sound() {}
void play_radio4_sound() {}
void play_wso_active_sound() {}
void play_wso_off_sound() {}
void play_threat_warning_effect() {}
// The clock position comes back unchanged, so 0 for twelve o'clock is an ordinary result and not a
// failure.
int32_t play_bandits_effect(int32_t clock, int32_t, int32_t) { return clock; }
void start_rotor1_sound() {}
void start_rotor2_sound() {}
void start_heli_sound() {}
void start_jet_sound() {}
void start_train_sound() {}
void start_truck_sound() {}
void start_tank_sound() {}
void start_unpowered_weapon_sound() {}
void stop_rotor_sound() {}
void stop_engine_sound() {}
void allocate_sound_memory() {}
void play_ping_clik_sound() {}
void start_stall_warning_sound() {}
void start_sidewinder_lock_on_sound() {}
void stop_sidewinder_lock_on_sound() {}
void play_engine_start_up_sound() {}
void play_engine_wind_down_sound() {}
void start_missile_locked_onto_me_sound() {}
void stop_missile_locked_onto_me_sound() {}

// Set together by play_cockpit_sound_effect. The count tells a repeated request for the same
// effect from no request at all, which the last number alone cannot.
int32_t last_cockpit_sound_effect, cockpit_sound_effects_played;

int32_t lock_onto_me_sound_frequency;

// There is no repeat check: asking for effect 5 twice notes it twice, raises the count by 2 and
// returns 1 both times.
int32_t play_cockpit_sound_effect(int32_t effect)
{
    char number[12];
    std::snprintf(number, sizeof number, "%d", effect);
    note_call("play_cockpit_sound_effect", number);
    last_cockpit_sound_effect = effect;
    cockpit_sound_effects_played++;
    return 1;
}

void stop_cockpit_sound_effect(int32_t) {}

int32_t cockpit_sound_already_playing(int32_t)
{
    return 0;
}

int32_t last_adjusted_cockpit_effect, cockpit_effects_adjusted;
double last_cockpit_effect_factor;

// The factor is kept as given, without clamping, and belongs to the effect stored beside it; the
// next call replaces both.
void adjust_cockpit_sound_effect(int32_t effect, double factor)
{
    last_adjusted_cockpit_effect = effect;
    last_cockpit_effect_factor = factor;
    cockpit_effects_adjusted++;
}

int32_t last_short_sound_effect, short_sound_effects_played;

// Neither vector is read, so null pointers do no harm here.
void play_short_sound_effect(int32_t sample, const vec3d*, const vec3d*)
{
    last_short_sound_effect = sample;
    short_sound_effects_played++;
}

// Starts at -1, so that a first request for row 0 still changes it.
int32_t last_random_sound_row = -1, random_sounds_played;

void play_random_sound(int32_t row, const vec3d*, const vec3d*)
{
    last_random_sound_row = row;
    random_sounds_played++;
}

} // namespace skarn
