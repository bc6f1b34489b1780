// platform/sound.h
#pragma once
#include <cstdint>

// The sound device: a software mixer run from SDL's audio callback. It mixes any number of
// secondary buffers of PCM samples into 16-bit stereo at the device's rate (44,100 Hz unless
// the device asks for another), each buffer with its own rate, volume, pan and, for positional
// buffers, its place around the listener.
//
// Scales, as the game's sound layer gives them:
//   volume  hundredths of a decibel, -10,000 (silence) to 0 (the bytes as they are); the gain
//           is 10^(v / 2000), and -10,000 is exact silence.
//   pan     hundredths of a decibel taken off the far channel only: a positive pan lowers the
//           left channel, a negative one the right; 10,000 either way silences that channel.
//   rate    100 to 100,000 Hz, resampled by linear interpolation; 0 restores the buffer's own.
//   cursor  a byte offset: the mixer's read position. Every byte before it has been mixed, so
//           writing behind it never changes what is still to be heard.
//
// Every call may come from any thread; each takes the device lock for the little it does, and
// the audio thread takes the same lock for each block it mixes.

namespace platform {

// ---- The device -------------------------------------------------------------------------------

// Opens the default sound device for 16-bit samples at about the rate, with the channels; 1 on
// success. The headless backend opens SDL's dummy device (unless SDL_AUDIODRIVER names
// another, such as "disk"), which always succeeds and runs the audio callback like a real one.
// Where SDL can open no audio device (no driver, or a driver without a device), the default
// device is that silent output too, and one line on stderr says the game runs without sound.
int open_sound_device(int rate, int channels);
void close_sound_device();
bool sound_device_open();
int32_t sound_output_rate();          // frames per second of the mix

// Stops and restarts the audio callback; while paused nothing is mixed but by mix_sound.
void pause_sound_device(bool paused);

// Mixes the next frames of every playing buffer into out (frames x 2 interleaved samples, left
// first), advancing their cursors: the audio callback's work, callable directly by tests and
// benchmarks while the device is paused.
void mix_sound(int16_t* out, int32_t frames);

// The primary buffer: made once the device is open. Its format is accepted and ignored (the
// mix is stereo at the device's rate, whatever the primary buffer says).
int create_primary_sound_buffer();    // 1 on success
int set_primary_sound_format(int32_t rate, int32_t channels, int32_t bits);

// ---- Secondary buffers ------------------------------------------------------------------------

// Sample formats: PCM, block align = bytes per sample x channels.
enum : int32_t {
    sound_format_8_mono = 4,
    sound_format_16_mono = 5,
    sound_format_8_stereo = 6,
    sound_format_16_stereo = 7,
};

// Bits of sound_buffer_status.
enum : uint32_t {
    sound_status_playing = 1u << 0,
    sound_status_lost = 1u << 1,
    sound_status_looping = 1u << 2,
};

constexpr int32_t sound_volume_silence = -10000;
constexpr int32_t sound_pan_left = -10000;
constexpr int32_t sound_pan_right = 10000;
constexpr int32_t sound_rate_min = 100;
constexpr int32_t sound_rate_max = 100000;

struct sound_buffer;
struct sound_3d_buffer;

// A silent buffer (0x80 for 8-bit samples) of the bytes at the rate in the format, at 0 dB, its
// cursor at 0. A positional buffer has a 3D interface and no pan. Null when the format, the
// rate or the size is refused or the pool is full.
sound_buffer* create_mixer_buffer(int32_t bytes, int32_t rate, int32_t format, bool positional);
// Shares the bytes (kept while either lives) with a cursor and settings of its own, stopped.
sound_buffer* duplicate_mixer_buffer(sound_buffer* buffer);
void release_mixer_buffer(sound_buffer* buffer);
int32_t sound_buffer_bytes(sound_buffer* buffer);

// Results: 1 done, 0 refused (no buffer, a lost buffer, a value out of range).
int play_sound_buffer(sound_buffer* buffer, bool looping);   // from the cursor
int stop_sound_buffer(sound_buffer* buffer);                 // the cursor stays
uint32_t sound_buffer_status(sound_buffer* buffer);
int set_sound_buffer_volume(sound_buffer* buffer, int32_t volume);
int32_t sound_buffer_volume(sound_buffer* buffer);
int set_sound_buffer_pan(sound_buffer* buffer, int32_t pan);  // refused on a positional buffer
int32_t sound_buffer_pan(sound_buffer* buffer);
int set_sound_buffer_rate(sound_buffer* buffer, int32_t rate);
int32_t sound_buffer_rate(sound_buffer* buffer);
int set_sound_buffer_cursor(sound_buffer* buffer, int32_t offset);
int get_sound_buffer_cursor(sound_buffer* buffer, int32_t* offset);

// A copy of the region, written back by the unlock under the device lock, so the audio thread
// never reads bytes half written. Null for a region past the end, an empty one, a lost buffer
// or a buffer already locked.
uint8_t* lock_mixer_buffer(sound_buffer* buffer, int32_t offset, int32_t bytes);
int unlock_mixer_buffer(sound_buffer* buffer, uint8_t* region, int32_t bytes);

// A lost buffer (see lose_sound_buffers) plays nothing and refuses locks until restored; its
// bytes are then silent until written again.
int restore_sound_buffer(sound_buffer* buffer);

// ---- Positional buffers -------------------------------------------------------------------------

// Positions are head-relative in the buffer's distance unit: x to the right, y up, z forward.
struct sound_vector {
    double x, y, z;
};

enum : int32_t {
    sound_3d_head_relative = 1,   // placed around the listener's head
    sound_3d_disabled = 2,        // played as a plain buffer, centred
};

// Full gain within the minimum distance, minimum / distance beyond it, silence beyond the
// maximum. The pan follows the bearing; Doppler follows the speed along the line of sight.
sound_3d_buffer* get_sound_3d_buffer(sound_buffer* buffer);   // null unless positional
void release_sound_3d_buffer(sound_3d_buffer* buffer);
int set_sound_3d_mode(sound_3d_buffer* buffer, int32_t mode);
int set_sound_3d_position(sound_3d_buffer* buffer, const sound_vector& position);
int set_sound_3d_velocity(sound_3d_buffer* buffer, const sound_vector& velocity);
int set_sound_3d_distances(sound_3d_buffer* buffer, double minimum, double maximum);

// ---- The listener ---------------------------------------------------------------------------------

// Values set deferred wait for commit_sound_listener; the others apply at once.
struct sound_listener {
    sound_vector position;
    sound_vector velocity;
    sound_vector front;
    sound_vector top;
    double distance_factor;     // metres per distance unit
    double doppler_factor;      // 1 = the real effect
    double rolloff_factor;
};

void set_sound_listener(const sound_listener& values, bool deferred);
void commit_sound_listener();
sound_listener sound_listener_settings();        // as committed
sound_listener sound_listener_pending();         // with the deferred values

// ---- Capabilities ---------------------------------------------------------------------------------

struct sound_caps {
    uint32_t flags;
    int32_t min_secondary_rate;
    int32_t max_secondary_rate;
    int32_t primary_buffers;
    int32_t max_hw_mixing_buffers;
    int32_t free_hw_mixing_buffers;
    int32_t max_hw_3d_buffers;
    int32_t free_hw_3d_buffers;
    int32_t free_hw_3d_static_buffers;
    int32_t free_hw_3d_streaming_buffers;
    int32_t total_hw_memory_bytes;
    int32_t free_hw_memory_bytes;
};
enum : uint32_t {
    sound_caps_primary_mono = 1u << 0,
    sound_caps_primary_stereo = 1u << 1,
    sound_caps_primary_8_bit = 1u << 2,
    sound_caps_primary_16_bit = 1u << 3,
    sound_caps_continuous_rate = 1u << 4,
    sound_caps_secondary_mono = 1u << 8,
    sound_caps_secondary_stereo = 1u << 9,
    sound_caps_secondary_8_bit = 1u << 10,
    sound_caps_secondary_16_bit = 1u << 11,
};
void get_sound_caps(sound_caps* out);

// ---- Test hooks -------------------------------------------------------------------------------------

void refuse_primary_sound_buffer(bool refuse);
void refuse_sound_device(bool refuse);               // open_sound_device fails, silent output too
void set_free_hardware_3d_buffers(int32_t count);   // 32 until set
void lose_sound_buffers();                           // every buffer now is lost
int32_t sound_buffers_in_use();

} // namespace platform
