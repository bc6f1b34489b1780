// library/sound/dsound.cpp
#include "library/sound/dsound.h"

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/system/thread.h"

namespace skarn {

// Drives the platform's sound device for the game, turning its volumes, pans and world coordinates
// into device values on the way. initialise_direct_sound must succeed first: it sets direct_sound,
// the flag that the sample and channel code tests before touching the device. Effects are started
// on a channel, whose record in channel_info keeps the buffer pointer. Later polls, pauses and
// resumes work from that record, and a channel whose buffer has finished is cleared when one of
// them notices. Streaming uses one separate buffer outside the channels.
int32_t direct_sound;
int32_t primary_sound_buffer;
int32_t ds_3d_listener;
int32_t sound_installed;
channel_record channel_info[number_of_sound_channels];
// Filled by stop_all_sound and read back by start_all_sound; an entry means something only between
// those two calls.
int32_t channel_pause_volumes[number_of_sound_channels];

sound_buffer* streaming_sample_buffer;
// At most one of these two flags is 1, and both are 0 while there is no streaming buffer.
int32_t streaming_mono_sample;
int32_t streaming_stereo_sample;

int32_t sound_card_type = 1;
int32_t sound_address = -1;
int32_t sound_irq = -1;
int32_t sound_dma = -1;

void (*restore_sound_cache)();

// World units are feet; the listener wants metres per unit.
static constexpr double feet_in_metres = 0.3048;
static constexpr double doppler_factor = 0.66;
static constexpr int32_t minimum_buffer_bytes = 100;

// ---- Device -----------------------------------------------------------------------------------

int initialise_direct_sound()
{
    if (!platform::open_sound_device(44100, 2))
        return 0;
    direct_sound = 1;
    if (!platform::create_primary_sound_buffer())
        debug_log_fatal_long("Unable to create primary sound buffer", "\\library\\sound\\dsound", 93);
    primary_sound_buffer = 1;
    // The primary format asked for (mono, 22,050 Hz) would centre every pan and halve the
    // 44,100 Hz sounds: the device accepts it and goes on mixing in stereo at its own rate.
    if (!platform::set_primary_sound_format(22050, 1, 16))
        return 0;
    ds_3d_listener = 1;
    // The settings are read, changed and written back whole, so the fields not named here keep the
    // device's values.
    platform::sound_listener l = platform::sound_listener_settings();
    l.distance_factor = feet_in_metres;
    platform::set_sound_listener(l, false);
    store_flag(sound_installed, 1);
    l.doppler_factor = doppler_factor;
    platform::set_sound_listener(l, false);
    return 1;
}

void deinitialise_direct_sound()
{
    // Makes a second call harmless to the device, which is closed once for each successful open.
    if (!direct_sound)
        return;
    platform::close_sound_device();
    // From here on the guarded sample operations do nothing, and sample_status answers 1 for any
    // buffer.
    direct_sound = 0;
}

sound_buffer* create_sound_buffer(int32_t bytes, int32_t rate, int32_t format, int32_t positional)
{
    if (!direct_sound)
        return nullptr;
    // A very short sample still gets a buffer of 100 bytes: a request for 40 is raised to 100.
    if (bytes < minimum_buffer_bytes)
        bytes = minimum_buffer_bytes;
    sound_buffer* b = platform::create_mixer_buffer(bytes, rate, format, positional != 0);
    // This is the device scale, where 0 is full volume (sound_volume_to_device turns 64 into 0),
    // so a new buffer starts loud, not silent.
    if (b)
        platform::set_sound_buffer_volume(b, 0);
    return b;
}

sound_3d_buffer* create_3d_sound_buffer(sound_buffer* buffer, int32_t mode)
{
    sound_3d_buffer* i = platform::get_sound_3d_buffer(buffer);
    if (!i)
        return nullptr;
    // Any mode other than 1 switches 3D processing off for the buffer.
    platform::set_sound_3d_mode(i, mode == 1 ? platform::sound_3d_head_relative : platform::sound_3d_disabled);
    return i;
}

sound_buffer* duplicate_sound_buffer(sound_buffer* buffer)
{
    return platform::duplicate_mixer_buffer(buffer);
}

void free_sound_buffer(sound_buffer* buffer)
{
    platform::release_mixer_buffer(buffer);
}

void free_3d_sound_buffer(sound_3d_buffer* buffer)
{
    platform::release_sound_3d_buffer(buffer);
}

void get_sound_card_caps(sound_caps* out)
{
    platform::get_sound_caps(out);
}

int can_we_support_hardware_3d_sound()
{
    sound_caps caps;
    get_sound_card_caps(&caps);
    // At least 16 free buffers are needed, one for each logical channel; 15 gives 0.
    return caps.free_hw_3d_static_buffers > 15 ? 1 : 0;
}

// World axes (x east, y north, z up) become the device's (x right, y up, z forward), in feet.
static platform::sound_vector device_vector(const vec3d& v, double scale)
{
    // Swapping y and z is the whole change of axes. With a scale of 1/256, world (256, 512, 768)
    // becomes device (1, 3, 2).
    return {v.x * scale, v.z * scale, v.y * scale};
}

// The orientation is the eye's matrix applied to integer axes, so each component is -1, 0 or 1.
void update_3d_listener()
{
    if (!direct_sound)
        return;
    // Starting from the pending settings carries over the distance and doppler factors set at
    // initialisation.
    platform::sound_listener l = platform::sound_listener_pending();
    vec3d forward{0, 0, 1}, up{0, 1, 0}, front, top;
    mat_mul_vec3d(vp.matrix, &forward, &front);
    mat_mul_vec3d(vp.matrix, &up, &top);
    l.front = device_vector(front, 1.0);
    l.top = device_vector(top, 1.0);
    l.position = device_vector(vec3d{vp.x, vp.y, vp.z}, 1.0 / 256);
    // delta_vp is the movement of one frame, so dividing by frame_time gives feet per second: 256
    // units in 0.05 s is 20. A frame time of zero would divide by zero, so the previous velocity
    // stays instead.
    if (frame_time > 0.0)
        l.velocity = device_vector(vec3d{delta_vp[0], delta_vp[1], delta_vp[2]}, 1.0 / 256 / frame_time);
    platform::set_sound_listener(l, true);
    platform::commit_sound_listener();
}

void set_sample_3d_position(sound_3d_buffer* buffer, const vec3d* position, const vec3d* velocity)
{
    if (!direct_sound || !buffer || !position)
        return;
    // Once the device refuses the position, the velocity is not sent either.
    if (!platform::set_sound_3d_position(buffer, device_vector(*position, 1.0 / 256)))
        return;
    // Without a velocity the buffer keeps its earlier one. Unlike the listener's movement this is
    // not divided by frame_time, so callers pass units per second.
    if (velocity)
        platform::set_sound_3d_velocity(buffer, device_vector(*velocity, 1.0 / 256));
}

void set_sample_3d_audible_range(sound_3d_buffer* buffer, int32_t minimum, int32_t maximum)
{
    if (!direct_sound || !buffer)
        return;
    // Dividing by a double keeps fractions of a foot: 384 units become 1.5.
    platform::set_sound_3d_distances(buffer, minimum / 256.0, maximum / 256.0);
}

// ---- Sample operations --------------------------------------------------------------------------

void play_sample(sound_buffer* buffer, int32_t looping)
{
    if (direct_sound && buffer)
        platform::play_sound_buffer(buffer, looping != 0);
}

void end_sample(sound_buffer* buffer)
{
    if (direct_sound && buffer)
        platform::stop_sound_buffer(buffer);
}

int32_t sample_status(sound_buffer* buffer)
{
    // A missing buffer counts as not playing, so callers can poll without checking for null.
    if (!direct_sound || !buffer)
        return 1;
    return platform::sound_buffer_status(buffer) & platform::sound_status_playing ? 2 : 1;
}

int32_t sound_volume_to_device(int32_t volume)
{
    // Handled first because the division below cannot take zero.
    if (volume <= 0)
        return platform::sound_volume_silence;
    // The result falls as the reciprocal of the volume: 64 gives 1000 and so 0, 32 gives 2000 and
    // so -1000, 6 gives 10666 and so -9666. At 5 the quotient is 12800, past the limit of 11000,
    // which is silence. Volumes above 64 give less than 1000 and are held at full.
    int32_t a = 64000 / volume;
    if (a < 1000)
        return 0;
    if (a > 11000)
        return platform::sound_volume_silence;
    return 1000 - a;
}

int32_t device_volume_to_sound(int32_t volume)
{
    // Inverse of the formula above: 0 gives 64 and -1000 gives 32. The integer division rounds
    // down, so -10000 gives 5.
    return 64000 / (1000 - volume);
}

int32_t sound_pan_to_device(int32_t pan)
{
    // 64 bits keep the multiplication by 10000 from overflowing for pans far outside the range,
    // which the clamps at the end then catch.
    int64_t p = pan;
    int64_t d;
    // The two halves have different divisors because the centre is not midway: 0x8000 steps lie to
    // its left and 0x7FFF to its right. So 0x4000 gives -5000, 0x8000 gives 0 and 0xFFFF gives
    // exactly 10000.
    if (p == 0)
        d = -10000;
    else if (p == 0x8000)
        d = 0;
    else if (p > 0x7FFF)
        d = (p * 10000 - 327680000) / 0x7FFF;
    else
        d = p * 10000 / 0x8000 - 10000;
    if (d < -10000)
        return -10000;
    if (d > 10000)
        return 10000;
    return static_cast<int32_t>(d);
}

int32_t device_pan_to_sound(int32_t pan)
{
    int64_t d = pan;
    // Each side undoes its own half: 10000 gives 0xFFFF, 0 gives 0x8000 and -5000 gives 0x4000.
    if (d >= 0)
        return static_cast<int32_t>((d * 0x7FFF + 327680000) / 10000);
    return static_cast<int32_t>((d + 10000) * 0x8000 / 10000);
}

void set_sample_volume(sound_buffer* buffer, int32_t volume)
{
    if (direct_sound && buffer)
        platform::set_sound_buffer_volume(buffer, sound_volume_to_device(volume));
}

int32_t sample_volume(sound_buffer* buffer)
{
    if (!direct_sound || !buffer)
        return 0;
    return device_volume_to_sound(platform::sound_buffer_volume(buffer));
}

void set_sample_pan(sound_buffer* buffer, int32_t pan)
{
    if (direct_sound && buffer)
        platform::set_sound_buffer_pan(buffer, sound_pan_to_device(pan));
}

int32_t sample_pan(sound_buffer* buffer)
{
    // Without a buffer the answer is the centre, as 0 would mean full left.
    if (!direct_sound || !buffer)
        return 0x8000;
    return device_pan_to_sound(platform::sound_buffer_pan(buffer));
}

void set_sample_playback_rate(sound_buffer* buffer, int32_t rate)
{
    if (direct_sound && buffer)
        platform::set_sound_buffer_rate(buffer, rate);
}

void set_sample_position(sound_buffer* buffer, int32_t offset)
{
    if (direct_sound && buffer)
        platform::set_sound_buffer_cursor(buffer, offset);
}

int32_t sample_position(sound_buffer* buffer)
{
    int32_t offset = 0;
    if (!direct_sound || !buffer || !platform::get_sound_buffer_cursor(buffer, &offset))
        return 0;
    return offset;
}

uint8_t* lock_sound_buffer(sound_buffer* buffer, int32_t offset, int32_t bytes)
{
    if (!direct_sound || !buffer)
        return nullptr;
    return platform::lock_mixer_buffer(buffer, offset, bytes);
}

int unlock_sound_buffer(sound_buffer* buffer, uint8_t* region, int32_t bytes)
{
    if (direct_sound && buffer)
        platform::unlock_mixer_buffer(buffer, region, bytes);
    return 1;
}

sound_buffer* get_streaming_sample(int32_t format)
{
    // 8-bit formats stream at 22050 Hz and 16-bit ones at 44100 Hz; an unknown format is treated
    // as 16-bit stereo.
    int32_t rate = 44100;
    if (format == platform::sound_format_8_mono || format == platform::sound_format_8_stereo)
        rate = 22050;
    else if (format != platform::sound_format_16_mono)
        format = platform::sound_format_16_stereo;
    bool mono = format == platform::sound_format_8_mono || format == platform::sound_format_16_mono;
    if (streaming_sample_buffer) {
        // Only mono against stereo decides whether the present buffer is handed out again.
        if (mono ? streaming_mono_sample : streaming_stereo_sample)
            return streaming_sample_buffer;
        set_sample_volume(streaming_sample_buffer, 0);
        end_sample(streaming_sample_buffer);
        free_sound_buffer(streaming_sample_buffer);
        // Cleared before the new buffer is made, so that no pointer to the released one remains.
        streaming_sample_buffer = nullptr;
    }
    // The fixed size holds about 5.9 seconds of 16-bit stereo (1048576 / 176400).
    streaming_sample_buffer = create_sound_buffer(streaming_sample_bytes, rate, format, 0);
    // If creation failed both flags become 0 and the pointer is null, so the next call tries
    // again.
    streaming_mono_sample = streaming_sample_buffer && mono ? 1 : 0;
    streaming_stereo_sample = streaming_sample_buffer && !mono ? 1 : 0;
    return streaming_sample_buffer;
}

// ---- Channels -----------------------------------------------------------------------------------

static bool valid_channel(int32_t channel)
{
    return channel >= 0 && channel < number_of_sound_channels;
}

static void clear_channel(channel_record& c)
{
    // A null buffer is what marks the channel free. The buffers are not released here, and effect
    // and looping keep their old values.
    c.buffer = nullptr;
    c.buffer_3d = nullptr;
}

void play_sound_effect_sample(int32_t effect, int32_t channel, sound_buffer* buffer, int32_t rate,
                              int32_t volume, int32_t pan, int32_t looping)
{
    if (!valid_channel(channel))
        return;
    // A buffer already on this channel is replaced in the record without being stopped, so callers
    // take a free channel or end the old sample first.
    channel_record& c = channel_info[channel];
    c.effect = effect;
    c.looping = looping;
    if (direct_sound && buffer) {
        // A cached buffer may have stopped partway through, so it is rewound before it plays
        // again.
        set_sample_position(buffer, 0);
        set_sample_playback_rate(buffer, rate);
        set_sample_volume(buffer, volume);
        set_sample_pan(buffer, pan);
        play_sample(buffer, looping);
    }
    // Recorded even when nothing was played; a null buffer leaves the channel free.
    c.buffer = buffer;
    c.buffer_3d = nullptr;
}

void play_sound_effect_3d_sample(int32_t effect, int32_t channel, sound_buffer* buffer,
                                 sound_3d_buffer* buffer_3d, int32_t rate, int32_t looping,
                                 const vec3d* position, const vec3d* velocity, int32_t minimum,
                                 int32_t maximum, int32_t volume)
{
    if (!valid_channel(channel))
        return;
    channel_record& c = channel_info[channel];
    c.effect = effect;
    c.looping = looping;
    if (direct_sound && buffer) {
        set_sample_position(buffer, 0);
        set_sample_playback_rate(buffer, rate);
        set_sample_volume(buffer, volume);
        // No pan is set in this variant: the position places the sound. Position and range go in
        // before the start so that the first moments are heard from the right place.
        if (buffer_3d) {
            set_sample_3d_position(buffer_3d, position, velocity);
            set_sample_3d_audible_range(buffer_3d, minimum, maximum);
        }
        play_sample(buffer, looping);
    }
    c.buffer = buffer;
    c.buffer_3d = buffer_3d;
}

void end_channel_sample(int32_t channel)
{
    if (!valid_channel(channel))
        return;
    end_sample(channel_info[channel].buffer);
    clear_channel(channel_info[channel]);
}

int32_t get_channel_sample_status(int32_t channel)
{
    if (!valid_channel(channel))
        return 1;
    return sample_status(channel_info[channel].buffer);
}

int32_t sound_channel_is_free(int32_t channel)
{
    // An invalid channel is reported as not free, so it is not chosen for playing.
    if (!valid_channel(channel))
        return 0;
    channel_record& c = channel_info[channel];
    if (!c.buffer)
        return 1;
    // A paused buffer is also not playing, so asking between pause_all_sound and resume_all_sound
    // clears the channel, and resume then has nothing to restart.
    if (sample_status(c.buffer) == 2)
        return 0;
    clear_channel(c);
    return 1;
}

// A finished channel is cleared and its buffer left alone: it belongs to the effect cache,
// which plays it again.
int32_t get_free_sound_channel()
{
    if (!direct_sound)
        return -1;
    // The lowest free channel wins. The -1 returned when all are busy can be passed on to the play
    // functions, which ignore invalid channels.
    for (int32_t i = 0; i < number_of_sound_channels; i++) {
        if (sound_channel_is_free(i))
            return i;
    }
    return -1;
}

// Stops the playing channels with the action and clears the ones that have finished.
template <typename Action>
static void for_each_playing_channel(Action&& action)
{
    for (int32_t i = 0; i < number_of_sound_channels; i++) {
        channel_record& c = channel_info[i];
        if (!c.buffer)
            continue;
        // Clearing finished channels here keeps a later resume from playing them again.
        if (sample_status(c.buffer) == 2)
            action(i, c);
        else
            clear_channel(c);
    }
}

void pause_all_sound()
{
    if (!direct_sound)
        return;
    // The records keep their buffers, which is how resume_all_sound knows what to restart.
    for_each_playing_channel([](int32_t, channel_record& c) { end_sample(c.buffer); });
}

void resume_all_sound()
{
    if (!direct_sound)
        return;
    for (channel_record& c : channel_info) {
        // No rewind here, unlike when an effect is started; the recorded looping flag is passed
        // again because playing needs it.
        if (c.buffer)
            play_sample(c.buffer, c.looping);
    }
}

void pause_all_library_sound()
{
    pause_all_sound();
}

void resume_all_library_sound()
{
    resume_all_sound();
}

void stop_all_sound()
{
    if (!direct_sound)
        return;
    // Unlike a pause, the buffers go on running, only silenced. Volumes are saved in device units
    // to avoid the rounding of the 0 to 64 scale. Calls must alternate with start_all_sound: a
    // second stop would save silence over the real volumes.
    for_each_playing_channel([](int32_t i, channel_record& c) {
        channel_pause_volumes[i] = platform::sound_buffer_volume(c.buffer);
        platform::set_sound_buffer_volume(c.buffer, platform::sound_volume_silence);
    });
}

void start_all_sound()
{
    if (!direct_sound)
        return;
    for (int32_t i = 0; i < number_of_sound_channels; i++) {
        if (channel_info[i].buffer)
            platform::set_sound_buffer_volume(channel_info[i].buffer, channel_pause_volumes[i]);
    }
}

void restore_sounds()
{
    // The hook is null until the game installs it, and then there is nothing to restore.
    if (restore_sound_cache)
        restore_sound_cache();
}

// ---- Sound-card preferences ---------------------------------------------------------------------

void load_sound_card_preferences()
{
    // The variables' initial values serve as the defaults for settings that were not stored.
    get_preferences_int("Sound Card", &sound_card_type);
    get_preferences_int("Sound Address", &sound_address);
    get_preferences_int("Sound IRQ", &sound_irq);
    get_preferences_int("Sound DMA", &sound_dma);
}

void set_sound_card_type(int32_t value)
{
    // Each setter updates both the stored preference and the variable, so the two agree without
    // another load.
    set_preferences_int("Sound Card", value);
    sound_card_type = value;
}

void set_sound_address(int32_t value)
{
    set_preferences_int("Sound Address", value);
    sound_address = value;
}

void set_sound_irq(int32_t value)
{
    set_preferences_int("Sound IRQ", value);
    sound_irq = value;
}

void set_sound_dma(int32_t value)
{
    set_preferences_int("Sound DMA", value);
    sound_dma = value;
}

void initialise_sound_memory() {}
void deinitialise_sound_driver() {}
void join_sound_blocks() {}
void sound_free(void*) {}
void display_sound_memory_blocks() {}
void init_sample() {}
void set_sample_address() {}
void reset_sound_effects_memory() {}
// Reports success although there is nothing to set up, while sound_malloc below hands out no
// memory at all.
int initialise_sound_driver() { return 1; }
void* sound_malloc(int32_t) { return nullptr; }

} // namespace skarn
