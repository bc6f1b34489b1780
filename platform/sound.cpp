// platform/sound.cpp
#include "platform/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/process.h"
#include "platform/soundmix.h"
#include "platform/window.h"

namespace platform {

// Keeps a fixed table of sound buffers that callers change while SDL's audio thread calls for the
// mix. Settings of a buffer go through change_buffer, and 3D settings through change_3d; both take
// sound_lock, check that the target is live and report 1 or 0. A buffer's slot is counted: its
// creator holds one reference and each 3D interface another, and the slot is freed when the last
// goes. Buffers can be made and set with no device open; opening one sets output_rate and starts
// the callback.
sound_buffer sound_buffers[max_sound_buffers];
std::mutex sound_lock;
sound_listener committed_listener{{}, {}, {0, 0, 1}, {0, 1, 0}, 1.0, 1.0, 1.0};
int32_t output_rate = 44100;

static SDL_AudioDeviceID device;
static sound_listener pending_listener = committed_listener;
static sound_3d_buffer interfaces[max_sound_buffers];
static bool primary_refused;
static bool device_refused;
static int32_t free_hw_3d_buffers = 32;

static void audio_callback(void*, Uint8* stream, int length)
{
    // A frame is 4 bytes, two 16-bit samples, so 4096 bytes ask for 1024 frames.
    mix_sound(reinterpret_cast<int16_t*>(stream), length / 4);
}

// Opens SDL's default audio device on the driver SDL picks; 0 with SDL's reason kept.
static SDL_AudioDeviceID open_default_device(int rate, int channels, SDL_AudioSpec& have)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && !start_sdl_subsystem(SDL_INIT_AUDIO))
        return 0;
    trace("audio driver %s", SDL_GetCurrentAudioDriver());
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = audio_callback;
    // The mix is always 16-bit stereo; SDL converts for a device that wants something else.
    SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!opened) {
        // Kept through the quit, which may set an error of its own.
        std::string reason = SDL_GetError();
        // Without the quit SDL_WasInit would still be true on the next try, and a changed driver
        // hint would have no effect.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", reason.c_str());
    }
    return opened;
}

// Opens the device, or falls back to SDL's silent one, and returns 1 in both cases. A call while
// one is open returns 1 at once and ignores the rate and channels asked for.
int open_sound_device(int rate, int channels)
{
    if (device)
        return 1;
    if (device_refused) {
        std::fprintf(stderr, "skarn: no sound device: refused for the test\n");
        return 0;
    }
    if (backend() == backend_kind::headless)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");    // SDL_AUDIODRIVER, when set, wins
    SDL_AudioSpec have{};
    SDL_AudioDeviceID opened = open_default_device(rate, channels, have);
    if (!opened) {
        // No audio device that SDL can open (a server, a container, a remote desktop): the
        // default device is then a silent one, SDL's dummy output, which takes the mix at the
        // real rate as a sound card would.
        std::string reason = SDL_GetError();
        // Override priority beats an SDL_AUDIODRIVER variable, which would otherwise pick the
        // failed driver again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = open_default_device(rate, channels, have);
        if (!opened) {
            std::fprintf(stderr, "skarn: no sound device: %s\n", SDL_GetError());
            return 0;
        }
        warn("no sound device (%s): the game runs without sound", reason.c_str());
    }
    {
        std::lock_guard<std::mutex> hold(sound_lock);
        // SDL was allowed to change the rate, so 48000 may come back for 44100. The rate is stored
        // before the device starts, so the first callback already finds it.
        output_rate = have.freq > 0 ? have.freq : rate;
    }
    device = opened;
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

void close_sound_device()
{
    // Closing leaves the buffers, the listener and SDL's audio subsystem as they are, so a later
    // open finds them again.
    if (device)
        SDL_CloseAudioDevice(device);
    device = 0;
}

bool sound_device_open()
{
    return device != 0;
}

int32_t sound_output_rate()
{
    std::lock_guard<std::mutex> hold(sound_lock);
    return output_rate;
}

void pause_sound_device(bool paused)
{
    if (device)
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

int create_primary_sound_buffer()
{
    return device && !primary_refused ? 1 : 0;
}

int set_primary_sound_format(int32_t rate, int32_t channels, int32_t bits)
{
    // The format is only checked: nothing is stored, and the output keeps its rate and 16 bits.
    return rate >= sound_rate_min && rate <= sound_rate_max && (channels == 1 || channels == 2) &&
           (bits == 8 || bits == 16);
}

// ---- Secondary buffers ------------------------------------------------------------------------

static bool rate_allowed(int32_t rate)
{
    return rate >= sound_rate_min && rate <= sound_rate_max;
}

static sound_buffer* free_buffer_slot()
{
    for (sound_buffer& b : sound_buffers) {
        if (!b.used)
            return &b;
    }
    return nullptr;
}

static void set_format(sound_buffer& b, int32_t format)
{
    b.format = format;
    b.channels = format == sound_format_8_stereo || format == sound_format_16_stereo ? 2 : 1;
    b.bits = format == sound_format_8_mono || format == sound_format_8_stereo ? 8 : 16;
    b.block = b.channels * b.bits / 8;
}

static uint8_t silence_of(const sound_buffer& b)
{
    // 8-bit samples are unsigned with their middle at 128; 16-bit ones are signed, with silence at
    // 0.
    return b.bits == 8 ? 0x80 : 0x00;
}

sound_buffer* create_mixer_buffer(int32_t bytes, int32_t rate, int32_t format, bool positional)
{
    if (format < sound_format_8_mono || format > sound_format_16_stereo || !rate_allowed(rate))
        return nullptr;
    if (bytes <= 0 || bytes > 64 * 1024 * 1024)
        return nullptr;
    // A positional buffer is mono, as the 3D hardware takes it.
    if (positional && (format == sound_format_8_stereo || format == sound_format_16_stereo))
        return nullptr;
    std::lock_guard<std::mutex> hold(sound_lock);
    sound_buffer* b = free_buffer_slot();
    if (!b)
        return nullptr;
    *b = sound_buffer{};
    // Comes first: silence_of reads bits, and the frame count divides by block.
    set_format(*b, format);
    b->used = true;
    b->bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(bytes), silence_of(*b));
    // A partial frame at the end is not counted: 1001 bytes of 4-byte frames make 250.
    b->frames = bytes / b->block;
    b->own_rate = rate;
    b->rate = rate;
    b->positional = positional;
    b->state_3d = {sound_3d_head_relative, {}, {}, 1.0, 1.0e9};
    b->references = 1;
    return b;
}

// Makes a second buffer over the same samples. Copying the struct shares the bytes pointer, so
// samples written through one reach the other, while volume, pan, rate and 3D state start equal
// and then go separate ways. The duplicate starts stopped at the beginning, unlocked, with one
// reference of its own whatever the source's count was.
sound_buffer* duplicate_mixer_buffer(sound_buffer* source)
{
    if (!source)
        return nullptr;
    std::lock_guard<std::mutex> hold(sound_lock);
    sound_buffer* b = free_buffer_slot();
    if (!b || !source->used)
        return nullptr;
    *b = *source;
    b->playing = false;
    b->looping = false;
    b->position = 0;
    b->references = 1;
    b->locked = false;
    b->lock_copy.clear();
    return b;
}

// The caller holds sound_lock. At zero the slot is blanked, which makes it free again and lets go
// of its samples; they stay alive while a duplicate still shares them.
static void drop_reference(sound_buffer* b)
{
    if (--b->references > 0)
        return;
    *b = sound_buffer{};
}

void release_mixer_buffer(sound_buffer* b)
{
    if (!b)
        return;
    std::lock_guard<std::mutex> hold(sound_lock);
    if (b->used)
        drop_reference(b);
}

int32_t sound_buffer_bytes(sound_buffer* b)
{
    if (!b)
        return 0;
    std::lock_guard<std::mutex> hold(sound_lock);
    return b->used ? static_cast<int32_t>(b->bytes->size()) : 0;
}

// Runs the change on a live buffer under the lock; 0 without one.
template <typename Change>
static int change_buffer(sound_buffer* b, Change&& change)
{
    if (!b)
        return 0;
    // The change runs with the lock held, and a thread must not lock a std::mutex twice, so a
    // change must not call the functions here that lock.
    std::lock_guard<std::mutex> hold(sound_lock);
    if (!b->used)
        return 0;
    return change(*b) ? 1 : 0;
}

// One setting of a live buffer; 0 without one.
static int32_t read_buffer(sound_buffer* buffer, int32_t sound_buffer::*field)
{
    int32_t value = 0;
    change_buffer(buffer, [&](sound_buffer& b) {
        value = b.*field;
        return true;
    });
    return value;
}

// Play goes on from the current position and does not rewind. On a buffer already playing it
// changes just the looping flag. A lost buffer refuses until it is restored.
int play_sound_buffer(sound_buffer* buffer, bool looping)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        if (b.lost)
            return false;
        b.playing = true;
        b.looping = looping;
        return true;
    });
}

int stop_sound_buffer(sound_buffer* buffer)
{
    return change_buffer(buffer, [](sound_buffer& b) {
        b.playing = false;
        return true;
    });
}

uint32_t sound_buffer_status(sound_buffer* buffer)
{
    uint32_t status = 0;
    change_buffer(buffer, [&](sound_buffer& b) {
        // Looping is reported only with playing, since the flag outlives a stop.
        if (b.playing)
            status |= b.looping ? sound_status_playing | sound_status_looping : sound_status_playing;
        if (b.lost)
            status |= sound_status_lost;
        return true;
    });
    return status;
}

int set_sound_buffer_volume(sound_buffer* buffer, int32_t volume)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        if (volume < sound_volume_silence || volume > 0)
            return false;
        b.volume = volume;
        return true;
    });
}

int32_t sound_buffer_volume(sound_buffer* buffer)
{
    return read_buffer(buffer, &sound_buffer::volume);
}

int set_sound_buffer_pan(sound_buffer* buffer, int32_t pan)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        if (b.positional || pan < sound_pan_left || pan > sound_pan_right)
            return false;
        b.pan = pan;
        return true;
    });
}

int32_t sound_buffer_pan(sound_buffer* buffer)
{
    return read_buffer(buffer, &sound_buffer::pan);
}

int set_sound_buffer_rate(sound_buffer* buffer, int32_t rate)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        if (rate == 0) {
            b.rate = b.own_rate;
            return true;
        }
        if (!rate_allowed(rate))
            return false;
        b.rate = rate;
        return true;
    });
}

int32_t sound_buffer_rate(sound_buffer* buffer)
{
    return read_buffer(buffer, &sound_buffer::rate);
}

int set_sound_buffer_cursor(sound_buffer* buffer, int32_t offset)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        if (offset < 0 || offset >= static_cast<int32_t>(b.bytes->size()))
            return false;
        // The position keeps whole frames in its upper 32 bits. An offset inside a frame is
        // rounded down: 10 with 4-byte frames is frame 2, and get_sound_buffer_cursor gives back
        // 8.
        b.position = static_cast<uint64_t>(offset / b.block) << 32;
        return true;
    });
}

int get_sound_buffer_cursor(sound_buffer* buffer, int32_t* offset)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        *offset = static_cast<int32_t>(b.position >> 32) * b.block;
        return true;
    });
}

uint8_t* lock_mixer_buffer(sound_buffer* buffer, int32_t offset, int32_t bytes)
{
    uint8_t* region = nullptr;
    change_buffer(buffer, [&](sound_buffer& b) {
        int64_t size = static_cast<int64_t>(b.bytes->size());
        // One lock at a time, and the region has to lie inside the buffer; it does not wrap past
        // the end. The sum is taken in 64 bits, as two large int32_t values could overflow.
        if (b.lost || b.locked || offset < 0 || bytes <= 0 || int64_t{offset} + bytes > size)
            return false;
        b.locked = true;
        b.lock_offset = offset;
        // The caller gets a copy to write into, so it can work without holding sound_lock while
        // the buffer's own samples wait for the unlock. The pointer is good until that unlock, or
        // until the last reference goes.
        b.lock_copy.assign(b.bytes->begin() + offset, b.bytes->begin() + offset + bytes);
        region = b.lock_copy.data();
        return true;
    });
    return region;
}

int unlock_mixer_buffer(sound_buffer* buffer, uint8_t* region, int32_t bytes)
{
    return change_buffer(buffer, [&](sound_buffer& b) {
        // The pointer must be the one lock_mixer_buffer returned; another leaves the lock in
        // place.
        if (!b.locked || region != b.lock_copy.data())
            return false;
        // Of 100 locked bytes, a count of 150 writes back 100, 40 writes the first 40, and a
        // negative count none; the lock ends in each case.
        size_t n = std::min(static_cast<size_t>(std::max(bytes, 0)), b.lock_copy.size());
        std::copy_n(b.lock_copy.begin(), n, b.bytes->begin() + b.lock_offset);
        b.locked = false;
        b.lock_copy.clear();
        return true;
    });
}

int restore_sound_buffer(sound_buffer* buffer)
{
    return change_buffer(buffer, [](sound_buffer& b) {
        // Just the flag is cleared. After lose_sound_buffers the samples are still silence and the
        // buffer is still stopped, so the caller has to fill and play it again.
        b.lost = false;
        return true;
    });
}

// ---- Positional buffers -------------------------------------------------------------------------

sound_3d_buffer* get_sound_3d_buffer(sound_buffer* b)
{
    if (!b)
        return nullptr;
    std::lock_guard<std::mutex> hold(sound_lock);
    if (!b->used || !b->positional)
        return nullptr;
    for (sound_3d_buffer& i : interfaces) {
        if (!i.buffer) {
            i.buffer = b;
            // The interface holds its own reference, so the buffer stays live after its creator
            // releases it. Asking twice takes two entries on the same buffer.
            b->references++;
            return &i;
        }
    }
    return nullptr;
}

void release_sound_3d_buffer(sound_3d_buffer* i)
{
    if (!i)
        return;
    std::lock_guard<std::mutex> hold(sound_lock);
    if (!i->buffer)
        return;
    drop_reference(i->buffer);
    i->buffer = nullptr;
}

// Runs the change on the 3D state under the lock; 0 without a live interface. The settings live in
// the buffer, not in the interface, so two interfaces on one buffer change the same state.
template <typename Change>
static int change_3d(sound_3d_buffer* i, Change&& change)
{
    if (!i)
        return 0;
    std::lock_guard<std::mutex> hold(sound_lock);
    if (!i->buffer)
        return 0;
    return change(i->buffer->state_3d) ? 1 : 0;
}

int set_sound_3d_mode(sound_3d_buffer* i, int32_t mode)
{
    return change_3d(i, [&](sound_3d_state& s) {
        if (mode != sound_3d_head_relative && mode != sound_3d_disabled)
            return false;
        s.mode = mode;
        return true;
    });
}

int set_sound_3d_position(sound_3d_buffer* i, const sound_vector& position)
{
    return change_3d(i, [&](sound_3d_state& s) {
        s.position = position;
        return true;
    });
}

int set_sound_3d_velocity(sound_3d_buffer* i, const sound_vector& velocity)
{
    return change_3d(i, [&](sound_3d_state& s) {
        s.velocity = velocity;
        return true;
    });
}

int set_sound_3d_distances(sound_3d_buffer* i, double minimum, double maximum)
{
    return change_3d(i, [&](sound_3d_state& s) {
        if (minimum < 0.0 || maximum < 0.0)
            return false;
        s.minimum = minimum;
        s.maximum = maximum;
        return true;
    });
}

// ---- The listener ---------------------------------------------------------------------------------

void set_sound_listener(const sound_listener& values, bool deferred)
{
    std::lock_guard<std::mutex> hold(sound_lock);
    // Takes the whole listener, so a caller changing one field during deferred updates has to
    // start from sound_listener_pending; starting from the committed one would drop earlier
    // deferred values. An immediate set overwrites pending as well, so a later commit cannot bring
    // back older values.
    pending_listener = values;
    if (!deferred)
        committed_listener = values;
}

void commit_sound_listener()
{
    std::lock_guard<std::mutex> hold(sound_lock);
    committed_listener = pending_listener;
}

sound_listener sound_listener_settings()
{
    std::lock_guard<std::mutex> hold(sound_lock);
    return committed_listener;
}

sound_listener sound_listener_pending()
{
    std::lock_guard<std::mutex> hold(sound_lock);
    return pending_listener;
}

// ---- Capabilities ---------------------------------------------------------------------------------

void get_sound_caps(sound_caps* out)
{
    std::lock_guard<std::mutex> hold(sound_lock);
    *out = sound_caps{};
    out->flags = sound_caps_primary_mono | sound_caps_primary_stereo | sound_caps_primary_8_bit |
                 sound_caps_primary_16_bit | sound_caps_continuous_rate | sound_caps_secondary_mono |
                 sound_caps_secondary_stereo | sound_caps_secondary_8_bit | sound_caps_secondary_16_bit;
    out->min_secondary_rate = sound_rate_min;
    out->max_secondary_rate = sound_rate_max;
    out->primary_buffers = 1;
    out->max_hw_mixing_buffers = max_sound_buffers;
    out->max_hw_3d_buffers = 32;
    out->free_hw_3d_buffers = free_hw_3d_buffers;
    out->free_hw_3d_static_buffers = free_hw_3d_buffers;
    out->free_hw_3d_streaming_buffers = free_hw_3d_buffers;
    int32_t in_use = 0;
    for (const sound_buffer& b : sound_buffers)
        in_use += b.used ? 1 : 0;
    out->free_hw_mixing_buffers = max_sound_buffers - in_use;
}

// ---- Test hooks -------------------------------------------------------------------------------------

void refuse_primary_sound_buffer(bool refuse)
{
    primary_refused = refuse;
}

void refuse_sound_device(bool refuse)
{
    // The flag is read after the test for an open device, so a device already open keeps running.
    device_refused = refuse;
}

void set_free_hardware_3d_buffers(int32_t count)
{
    std::lock_guard<std::mutex> hold(sound_lock);
    free_hw_3d_buffers = count;
}

// Stops each live buffer, flags it and fills it with the silence of its format, while its slot,
// references and settings stay. play_sound_buffer and lock_mixer_buffer then refuse it until
// restore_sound_buffer.
void lose_sound_buffers()
{
    std::lock_guard<std::mutex> hold(sound_lock);
    for (sound_buffer& b : sound_buffers) {
        if (!b.used)
            continue;
        b.lost = true;
        b.playing = false;
        std::fill(b.bytes->begin(), b.bytes->end(), silence_of(b));
    }
}

// A duplicate adds one, and a released buffer still counts while a 3D interface holds it.
int32_t sound_buffers_in_use()
{
    std::lock_guard<std::mutex> hold(sound_lock);
    int32_t n = 0;
    for (const sound_buffer& b : sound_buffers)
        n += b.used ? 1 : 0;
    return n;
}

} // namespace platform
