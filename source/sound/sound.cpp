// source/sound/sound.cpp
#include "source/sound/sound.h"

#include "source/calllog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/sound/dsound.h"
#include "source/initpref.h"
#include "source/sound/bank.h"
#include "source/sound/cache.h"
#include "source/sound/effects.h"
#include "source/sound/hisound.h"
#include "source/sound/music.h"
#include "source/sound/speech.h"

namespace skarn {

// Starts the sound system, holds its volumes and plays effects on numbered channels. A play
// request must find sound on, a valid effect with sample bytes and a real channel; a buffer is
// then fetched for the effect and started with the rate and looping flag from its record. The
// channel table says which buffer and effect each channel holds, and the functions that stop,
// count or adjust sounds work from it. The queue functions at the end only note their calls.
int32_t sound_master_volume = 63;
int32_t sound_music_volume = 9;
int32_t sound_speech_volume = 9;
int32_t sound_effects_volume = 9;
int32_t direct_sound_3d;

int32_t radio_channel = -1;
int32_t cockpit_channel = -1;
int32_t afterburner_channel = -1;
int32_t gun_playing;
int32_t current_engine_sound_effect;

// The pilot log's callsign number; the pilot logs do not exist yet.
static constexpr int32_t current_callsign = 0;
static constexpr int32_t gun_effect = 599;

void deinitialise_sound() {}

void initialise_sound()
{
    register_exit(deinitialise_sound);
    load_sound_card_preferences();
    // Settles the volumes and direct_sound_3d before the driver is started and the samples are
    // read.
    load_sound_preferences();
    initialise_sound_driver();
    initialise_sound_data();
    initialise_music();
    initialise_random_sounds();
    initialise_object_sounds();
    load_minimal_sound_effects();
    clear_sound_cache();
    // Hooked up last, after the driver, the sample data and the cache have been set up.
    restore_sound_cache = restore_sound_cache_buffers;
}

// 0-9 become trunc(sqrt(v / 10) x 10): 0, 3, 4, 5, 6, 7, 7, 8, 8, 9.
static int32_t mapped_volume(int32_t v)
{
    // The clamp keeps a negative setting out of the square root. The root lifts the low settings:
    // 4 becomes trunc(6.32) = 6.
    v = std::clamp(v, 0, 9);
    return static_cast<int32_t>(std::sqrt(0.1 * v) * 10);
}

void load_sound_preferences()
{
    // Starting values, which stand for any setting the lookups below do not fill in.
    int32_t master = 63, music = 9, speech = 9, effects = 9, hardware_3d = 0;
    get_preferences_int("Sound Master Volume", &master);
    get_preferences_int("Music Volume", &music);
    get_preferences_int("Speech Volume", &speech);
    get_preferences_int("Audio FX Volume", &effects);
    get_preferences_int("Hardware 3D Sound", &hardware_3d);
    // Hardware 3D needs both a setting of exactly 1 and support for it. Otherwise the preference
    // is written back as 0, so that it agrees with what is in use.
    if (hardware_3d == 1 && can_we_support_hardware_3d_sound()) {
        direct_sound_3d = 1;
    } else {
        direct_sound_3d = 0;
        set_preferences_int("Hardware 3D Sound", 0);
    }
    sound_music_volume = mapped_volume(music);
    sound_speech_volume = mapped_volume(speech);
    sound_effects_volume = mapped_volume(effects);
    master = std::clamp(master, 0, 63);
    // Dividing by 63.0 keeps the fraction; a whole-number division would give 0 for everything
    // below 63. The ends stay at 0 and 63 and the middle rises: 16 becomes trunc(0.504 x 63) = 31.
    sound_master_volume = static_cast<int32_t>(std::sqrt(master / 63.0) * 63);
}

// The setters write other names than the readers read; nothing calls them yet.
void set_sound_master_volume(int32_t volume)
{
    set_preferences_int("Sound Master Volume", volume);
    sound_master_volume = volume;
    set_sound_music_volume(volume);
}

// No music stream is ever open yet, so there is none to apply the volume to.
void set_sound_music_volume(int32_t volume)
{
    set_preferences_int("Sound Music Volume", volume);
    sound_music_volume = volume;
}

void set_sound_speech_volume(int32_t volume)
{
    set_preferences_int("Sound Speech Volume", volume);
    sound_speech_volume = volume;
}

void set_sound_effects_volume(int32_t volume)
{
    set_preferences_int("Sound Effects Volume", volume);
    sound_effects_volume = volume;
}

static bool sound_on()
{
    return sound_installed && sound_effects_enabled;
}

static bool playable(int32_t e)
{
    // The range check must come before the table is read. It also shuts out the end row, which
    // lies inside the array but is no effect.
    return sound_on() && valid_effect(e) && effect[e].sample;
}

static bool valid_channel(int32_t channel)
{
    return channel >= 0 && channel < number_of_sound_channels;
}

int32_t play_sound(int32_t e, int32_t channel, int32_t volume, int32_t pan)
{
    if (!playable(e) || !valid_channel(channel))
        return -1;
    const effect_record& r = effect[e];
    sound_buffer* buffer;
    sound_3d_buffer* buffer_3d;
    get_hw_sound_buffer(e, r.length, r.rate, r.format, &buffer, &buffer_3d, 0);
    // Multiplied before dividing, to keep the precision: volume 100 at master 31 gives 3100 / 63 =
    // 49. Without a buffer nothing starts, yet the channel is still returned.
    if (buffer)
        play_sound_effect_sample(e, channel, buffer, r.rate, volume * sound_master_volume / 63, pan, r.looping);
    return channel;
}

int32_t play_3d_sound_effect(int32_t e, int32_t channel, const vec3d* position, const vec3d* velocity,
                             int32_t volume)
{
    if (!playable(e) || !valid_channel(channel))
        return -1;
    const effect_record& r = effect[e];
    // With either vector missing a plain buffer is asked for, though both pointers are still
    // passed on to the driver.
    int32_t positional = position && velocity ? 1 : 0;
    sound_buffer* buffer;
    sound_3d_buffer* buffer_3d;
    get_hw_sound_buffer(e, r.length, r.rate, r.format, &buffer, &buffer_3d, positional);
    if (!buffer)
        return channel;
    int32_t range = sound_game_data[e].range;
    // Both distances come from the effect's own range: a range of 500 passes 500 and 8000.
    play_sound_effect_3d_sample(e, channel, buffer, buffer_3d, r.rate, r.looping, position, velocity, range,
                                range * 16, volume);
    return channel;
}

void set_channel_panning(int32_t channel, int32_t pan)
{
    // Status 2 is what this code counts as playing. The channel number is checked before it
    // indexes the table, and the status before the channel's buffer is used.
    if (valid_channel(channel) && get_channel_sample_status(channel) == 2)
        set_sample_pan(channel_info[channel].buffer, pan);
}

void set_channel_volume(int32_t channel, int32_t volume)
{
    // The volume goes to the buffer as given, without the master scaling that play_sound applies.
    if (valid_channel(channel) && get_channel_sample_status(channel) == 2)
        set_sample_volume(channel_info[channel].buffer, volume);
}

void stop_sound_effect(int32_t e)
{
    if (!sound_on())
        return;
    for (int32_t i = 0; i < number_of_sound_channels; i++) {
        // An effect number in a record without a buffer does not count. The loop goes on after a
        // match, because several channels may hold the same effect.
        if (channel_info[i].buffer && channel_info[i].effect == e)
            end_channel_sample(i);
    }
}

int32_t sound_is_currently_playing(int32_t e)
{
    if (!sound_on())
        return 0;
    int32_t playing = 0;
    // Holding the effect's buffer is not enough, its sample must also have status 2. Two such
    // channels give 2, so the result is a count and not a flag.
    for (const channel_record& c : channel_info)
        if (c.buffer && c.effect == e && sample_status(c.buffer) == 2)
            playing++;
    return playing;
}

void stop_gattling_gun_sound()
{
    if (!sound_on())
        return;
    stop_sound_effect(gun_effect);
    gun_playing = 0;
}

void stop_game_sounds()
{
    if (!sound_on())
        return;
    for (int32_t i = 0; i < number_of_sound_channels; i++)
        end_channel_sample(i);
    // Every channel has just been ended, so the remembered channel numbers would otherwise name
    // sounds that are gone.
    radio_channel = -1;
    cockpit_channel = -1;
    afterburner_channel = -1;
}

void stop_game_sounds_except_explosions()
{
    stop_game_sounds();
}

int should_i_play_yet_ANOTHER_explosion_slash_gun_sound_or_should_i_let_morv_access_to_the_other_ninety_nine_percent_of_the_sounds()
{
    int32_t n = 0;
    for (int32_t i = 0; i < number_of_sound_channels; i++) {
        int32_t e = channel_info[i].effect;
        bool loud = (e >= 7 && e <= 11) || e == 21;
        if (loud && get_channel_sample_status(i) == 2)
            n++;
    }
    // Eight such channels still give 0; the ninth gives 1.
    return n > 8 ? 1 : 0;
}

void set_current_engine_sound(int32_t e)
{
    current_engine_sound_effect = e;
}

// Engine and rotor share one variable, so get_current_engine_sound returns whichever was set last.
void set_current_rotor_sound(int32_t e)
{
    current_engine_sound_effect = e;
}

int32_t get_current_engine_sound()
{
    return current_engine_sound_effect;
}

int32_t get_current_callsign_sound_effect(int32_t flag)
{
    // With callsign 0 a nonzero flag gives 164, and a zero flag 164 + 104 = 268.
    return 164 + current_callsign + (flag ? 0 : 104);
}

// Notes its sample, delay and the two further arguments, until the sound queue plays them.
void play_delayed_sound_effect(int32_t sample, int32_t delay, int32_t a, int32_t b)
{
    // Four values of at most 11 characters, three spaces and the closing null come to exactly 48,
    // so a fifth value needs a larger buffer.
    char values[48];
    std::snprintf(values, sizeof values, "%d %d %d %d", sample, delay, a, b);
    note_call("play_delayed_sound_effect", values);
}

void initialise_sound_queue() { note_call("initialise_sound_queue"); }
void reset_all_sounds() { note_call("reset_all_sounds"); }
void process_sound_queue() { note_call("process_sound_queue"); }
void iterate_game_object_sounds() { note_call("iterate_game_object_sounds"); }

} // namespace skarn
