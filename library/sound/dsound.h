// library/sound/dsound.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "platform/sound.h"

namespace skarn {

// The sound device layer: the device, the listener, 16 logical channels that play one buffer
// each, and every operation on a sample buffer, in the game's scales:
//   volume  0 (silence) to 64 (full)
//   pan     0 (full left) to 0xFFFF (full right), 0x8000 the centre
// Sample formats are platform::sound_format_* (4 8-bit mono, 5 16-bit mono, 6 8-bit stereo,
// 7 16-bit stereo). Every sample operation does nothing without a device or a buffer.

using sound_buffer = platform::sound_buffer;
using sound_3d_buffer = platform::sound_3d_buffer;
using sound_caps = platform::sound_caps;

constexpr int32_t number_of_sound_channels = 16;

struct channel_record {
    int32_t effect;             // effect number playing
    int32_t looping;
    sound_buffer* buffer;       // null while the channel is free
    sound_3d_buffer* buffer_3d; // null unless positional
};

extern int32_t direct_sound;           // 1 while the device is open
extern int32_t primary_sound_buffer;   // 1 once the primary buffer is made
extern int32_t ds_3d_listener;         // 1 once the listener is set up
extern int32_t sound_installed;        // nonzero once the sound device is set up
extern channel_record channel_info[number_of_sound_channels];
extern int32_t channel_pause_volumes[number_of_sound_channels];   // device volumes

constexpr int32_t streaming_sample_bytes = 1048576;
extern sound_buffer* streaming_sample_buffer;
extern int32_t streaming_mono_sample;
extern int32_t streaming_stereo_sample;

// Kept and shown only; the device does not use them.
extern int32_t sound_card_type;        // "Sound Card", 1 unless set
extern int32_t sound_address;          // "Sound Address", -1 unless set
extern int32_t sound_irq;              // "Sound IRQ", -1 unless set
extern int32_t sound_dma;              // "Sound DMA", -1 unless set

// The window procedure's restore after the program regains the display; the game installs the
// restore of its buffer cache here.
extern void (*restore_sound_cache)();

// Device. 1 when the sound device is ready; without one the game does not start. A refused
// primary buffer is fatal.
int initialise_direct_sound();
void deinitialise_direct_sound();

sound_buffer* create_sound_buffer(int32_t bytes, int32_t rate, int32_t format, int32_t positional);
sound_3d_buffer* create_3d_sound_buffer(sound_buffer* buffer, int32_t mode);   // 1 head-relative
sound_buffer* duplicate_sound_buffer(sound_buffer* buffer);
void free_sound_buffer(sound_buffer* buffer);
void free_3d_sound_buffer(sound_3d_buffer* buffer);
void get_sound_card_caps(sound_caps* out);
int can_we_support_hardware_3d_sound();

// The frame's length in seconds; the game loop defines it.
extern double frame_time;

// Once a frame in 3D mode: the listener follows the eye (vp) and its movement (delta_vp).
void update_3d_listener();
void set_sample_3d_position(sound_3d_buffer* buffer, const vec3d* position, const vec3d* velocity);
void set_sample_3d_audible_range(sound_3d_buffer* buffer, int32_t minimum, int32_t maximum);

// Sample operations.
void play_sample(sound_buffer* buffer, int32_t looping);
void end_sample(sound_buffer* buffer);
int32_t sample_status(sound_buffer* buffer);     // 2 playing, 1 otherwise
void set_sample_volume(sound_buffer* buffer, int32_t volume);
int32_t sample_volume(sound_buffer* buffer);
void set_sample_pan(sound_buffer* buffer, int32_t pan);
int32_t sample_pan(sound_buffer* buffer);
void set_sample_playback_rate(sound_buffer* buffer, int32_t rate);
void set_sample_position(sound_buffer* buffer, int32_t offset);
int32_t sample_position(sound_buffer* buffer);
uint8_t* lock_sound_buffer(sound_buffer* buffer, int32_t offset, int32_t bytes);
int unlock_sound_buffer(sound_buffer* buffer, uint8_t* region, int32_t bytes);
sound_buffer* get_streaming_sample(int32_t format);

// The scale conversions behind set_sample_volume and set_sample_pan.
int32_t sound_volume_to_device(int32_t volume);
int32_t device_volume_to_sound(int32_t volume);
int32_t sound_pan_to_device(int32_t pan);
int32_t device_pan_to_sound(int32_t pan);

// Channels.
void play_sound_effect_sample(int32_t effect, int32_t channel, sound_buffer* buffer, int32_t rate,
                              int32_t volume, int32_t pan, int32_t looping);
void play_sound_effect_3d_sample(int32_t effect, int32_t channel, sound_buffer* buffer,
                                 sound_3d_buffer* buffer_3d, int32_t rate, int32_t looping,
                                 const vec3d* position, const vec3d* velocity, int32_t minimum,
                                 int32_t maximum, int32_t volume);
void end_channel_sample(int32_t channel);
int32_t get_channel_sample_status(int32_t channel);
int32_t sound_channel_is_free(int32_t channel);
int32_t get_free_sound_channel();
void pause_all_sound();
void resume_all_sound();
void pause_all_library_sound();
void resume_all_library_sound();
void stop_all_sound();
void start_all_sound();
void restore_sounds();

void load_sound_card_preferences();
void set_sound_card_type(int32_t value);
void set_sound_address(int32_t value);
void set_sound_irq(int32_t value);
void set_sound_dma(int32_t value);

// The memory manager of the old sound driver: nothing to do.
void initialise_sound_memory();
void deinitialise_sound_driver();
void join_sound_blocks();
void sound_free(void* block);
void display_sound_memory_blocks();
void init_sample();
void set_sample_address();
void reset_sound_effects_memory();
int initialise_sound_driver();
void* sound_malloc(int32_t bytes);

} // namespace skarn
