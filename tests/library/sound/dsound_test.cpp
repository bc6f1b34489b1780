// tests/library/sound/dsound_test.cpp
#include "library/sound/dsound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "platform/soundmix.h"
#include "tests/support/sound_setup.h"

using namespace skarn;

// Checks the sound layer by calling it and then asking the platform mixer what reached the device.
// The fixture starts the device for each test and pauses it, so playback moves on by the frames a
// test mixes itself and positions can be compared exactly. Buffers are created first and then
// played on numbered channels, whose entries in the global channel_info are cleared again once a
// finished sample is noticed. The tests of a refused device or primary buffer do without the
// fixture, because its SetUp requires a successful start.
struct dsound : testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(initialise_direct_sound(), 1);
        platform::pause_sound_device(true);
    }
    void TearDown() override { deinitialise_direct_sound(); }
};

TEST_F(dsound, the_device_sets_up_the_listener_in_feet_with_the_doppler_factor)
{
    EXPECT_EQ(sound_installed, 1);
    platform::sound_listener l = platform::sound_listener_settings();
    // The distance unit is the foot, which is 0.3048 metres.
    EXPECT_DOUBLE_EQ(l.distance_factor, 0.3048);
    EXPECT_DOUBLE_EQ(l.doppler_factor, 0.66);
}

TEST_F(dsound, volumes_convert_to_hundredths_of_a_decibel_and_back)
{
    // Volumes run up to 64, which is 0 on the device, so 100 is cut to 64. From 5 downwards they
    // share the floor of -10000, and therefore 1, 0 and -3 read back as 5.
    struct { int32_t volume, device, back; } cases[] = {
        {64, 0, 64}, {100, 0, 64}, {32, -1000, 32}, {6, -9666, 6},
        {5, -10000, 5}, {1, -10000, 5}, {0, -10000, 5}, {-3, -10000, 5},
    };
    sound_buffer* b = create_sound_buffer(100, 8000, platform::sound_format_8_mono, 0);
    for (auto c : cases) {
        set_sample_volume(b, c.volume);
        EXPECT_EQ(platform::sound_buffer_volume(b), c.device) << c.volume;
        EXPECT_EQ(sample_volume(b), c.back) << c.volume;
    }
}

TEST_F(dsound, pans_convert_to_hundredths_of_a_decibel_and_back)
{
    struct { int32_t pan, device; } cases[] = {
        {0x8000, 0}, {0, -10000}, {0xFFFF, 10000}, {0x4000, -5000}, {0xC000, 5000},
    };
    sound_buffer* b = create_sound_buffer(100, 8000, platform::sound_format_8_mono, 0);
    for (auto c : cases) {
        set_sample_pan(b, c.pan);
        EXPECT_EQ(platform::sound_buffer_pan(b), c.device) << c.pan;
        // The way back may lose one step to rounding, hence the tolerance.
        EXPECT_NEAR(sample_pan(b), c.pan, 1) << c.pan;
    }
    // Relies on 0xC000 being the last case of the loop. There are 32,767 steps from 0x8000 to
    // 0xFFFF; half of them is 16,383.5, cut to 16,383, and that added to 0x8000 gives 0xBFFF.
    EXPECT_EQ(sample_pan(b), 0xC000 - 1);   // 5,000 back is 0xBFFF: the conversion truncates
    // The two ends, the centre and the left quarter come back without loss.
    for (int32_t pan : {0, 0x4000, 0x8000, 0xFFFF}) {
        set_sample_pan(b, pan);
        EXPECT_EQ(sample_pan(b), pan);
    }
}

TEST_F(dsound, a_40_byte_request_makes_a_silent_100_byte_buffer_at_0_db)
{
    sound_buffer* b = create_sound_buffer(40, 8000, platform::sound_format_8_mono, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(platform::sound_buffer_bytes(b), 100);
    EXPECT_EQ(platform::sound_buffer_volume(b), 0);
    uint8_t* p = lock_sound_buffer(b, 0, 100);
    ASSERT_TRUE(p);
    // Eight-bit samples are unsigned with their middle at 0x80, so a buffer of zeros would not be
    // silence.
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(p[i], 0x80);
    EXPECT_EQ(unlock_sound_buffer(b, p, 100), 1);
    // The range 60 + 41 ends one byte past the 100, so no pointer is given out.
    EXPECT_FALSE(lock_sound_buffer(b, 60, 41));
    EXPECT_EQ(sample_status(b), 1);
    EXPECT_EQ(sample_status(nullptr), 1);
}

TEST_F(dsound, a_stereo_streaming_request_replaces_a_mono_buffer_and_is_then_reused)
{
    sound_buffer* mono = get_streaming_sample(4);
    ASSERT_TRUE(mono);
    EXPECT_EQ(streaming_mono_sample, 1);
    EXPECT_EQ(platform::sound_buffer_rate(mono), 22050);
    // Format 5 differs from 4, yet the buffer is kept because both are mono. The channel count
    // decides whether a new one is made.
    EXPECT_EQ(get_streaming_sample(5), mono);             // the same channel count
    // Counted before the change to stereo: one buffer made and one released must leave the number
    // the same.
    int32_t before = platform::sound_buffers_in_use();
    sound_buffer* stereo = get_streaming_sample(7);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(streaming_mono_sample, 0);
    EXPECT_EQ(streaming_stereo_sample, 1);
    EXPECT_EQ(platform::sound_buffers_in_use(), before);  // the mono one was released
    EXPECT_EQ(platform::sound_buffer_bytes(stereo), streaming_sample_bytes);
    EXPECT_EQ(platform::sound_buffer_rate(stereo), 44100);
    EXPECT_EQ(get_streaming_sample(7), stereo);
    EXPECT_EQ(get_streaming_sample(9), stereo);           // any other format is 7
}

TEST_F(dsound, a_channel_whose_sample_has_ended_is_cleared_and_free)
{
    sound_buffer* b = create_sound_buffer(100, 44100, platform::sound_format_8_mono, 0);
    play_sound_effect_sample(621, 3, b, 44100, 64, 0x8000, 0);
    EXPECT_EQ(channel_info[3].effect, 621);
    EXPECT_EQ(get_channel_sample_status(3), 2);
    EXPECT_EQ(sound_channel_is_free(3), 0);
    // The buffer holds 100 one-byte samples, so 101 frames take it just past its end.
    mix_frames(101);
    // The ended sample is still on the channel here. It is the question in the next line that
    // notices the end and clears the entry, so the order of these checks matters.
    EXPECT_EQ(channel_info[3].buffer, b);
    EXPECT_EQ(sound_channel_is_free(3), 1);
    EXPECT_EQ(channel_info[3].buffer, nullptr);
    EXPECT_EQ(channel_info[3].buffer_3d, nullptr);
}

TEST_F(dsound, a_finished_buffer_survives_get_free_sound_channel)
{
    sound_buffer* b = create_sound_buffer(100, 44100, platform::sound_format_8_mono, 0);
    sound_buffer* busy = create_sound_buffer(100, 44100, platform::sound_format_8_mono, 0);
    // The last argument makes this one loop. It is still playing after 200 frames, twice its
    // length, which keeps channel 0 occupied and leaves channel 1 as the first free one.
    play_sound_effect_sample(600, 0, busy, 44100, 64, 0x8000, 1);
    play_sound_effect_sample(601, 1, b, 44100, 64, 0x8000, 0);
    mix_frames(200);
    EXPECT_EQ(get_free_sound_channel(), 1);
    EXPECT_EQ(channel_info[1].buffer, nullptr);
    EXPECT_EQ(platform::sound_buffer_bytes(b), 100);      // still alive, ready to replay
    play_sample(b, 0);
    EXPECT_EQ(sample_status(b), 2);
}

TEST_F(dsound, pause_keeps_positions_and_stop_all_mutes_until_start_all)
{
    sound_buffer* b = create_sound_buffer(1000, 44100, platform::sound_format_8_mono, 0);
    play_sound_effect_sample(600, 2, b, 44100, 32, 0x8000, 1);
    mix_frames(10);
    pause_all_sound();
    EXPECT_EQ(sample_status(b), 1);
    EXPECT_EQ(sample_position(b), 10);
    resume_all_sound();
    EXPECT_EQ(sample_status(b), 2);
    stop_all_sound();
    // Stopping stores the volume of channel 2, where 32 is -1000, before muting the buffer to
    // -10000. start_all_sound puts the stored value back.
    EXPECT_EQ(channel_pause_volumes[2], -1000);
    EXPECT_EQ(platform::sound_buffer_volume(b), -10000);
    start_all_sound();
    EXPECT_EQ(platform::sound_buffer_volume(b), -1000);
}

TEST_F(dsound, positional_samples_take_feet_with_the_axes_swapped)
{
    sound_buffer* b = create_sound_buffer(1000, 22050, platform::sound_format_8_mono, 1);
    sound_3d_buffer* i = create_3d_sound_buffer(b, 1);
    ASSERT_TRUE(i);
    // The plain buffer was created with 0 as its last argument, so it gets no 3D interface.
    EXPECT_FALSE(create_3d_sound_buffer(create_sound_buffer(100, 8000, 4, 0), 1));
    // Positions are in 256ths of a foot. The device takes the second coordinate as z and the third
    // as y, so 3, 40, -2 arrives as x 3, y -2, z 40.
    vec3d at{256 * 3, 256 * 40, 256 * -2}, v{256 * 10, 0, 0};
    play_sound_effect_3d_sample(616, 11, b, i, 22050, 1, &at, &v, 256 * 10, 256 * 160, 64);
    EXPECT_EQ(channel_info[11].buffer_3d, i);
    const platform::sound_3d_state& s = b->state_3d;
    EXPECT_EQ(s.mode, platform::sound_3d_head_relative);
    EXPECT_DOUBLE_EQ(s.position.x, 3);
    EXPECT_DOUBLE_EQ(s.position.y, -2);
    EXPECT_DOUBLE_EQ(s.position.z, 40);
    EXPECT_DOUBLE_EQ(s.velocity.x, 10);
    EXPECT_DOUBLE_EQ(s.minimum, 10);
    EXPECT_DOUBLE_EQ(s.maximum, 160);
    EXPECT_EQ(create_3d_sound_buffer(b, 0)->buffer->state_3d.mode, platform::sound_3d_disabled);
}

TEST_F(dsound, the_listener_follows_the_eye_in_feet_per_second)
{
    mat_identity_3x3(vp.matrix);
    vp.x = 256 * 100;
    vp.y = 256 * 200;
    vp.z = 256 * 30;
    // Movement during one frame, in the same units. Five feet in half a second is 10 feet per
    // second, and the -1 in the third place becomes -2 on the device's y axis.
    delta_vp[0] = 256 * 5;
    delta_vp[1] = 0;
    delta_vp[2] = 256 * -1;
    frame_time = 0.5;
    update_3d_listener();
    platform::sound_listener l = platform::sound_listener_settings();
    EXPECT_DOUBLE_EQ(l.position.x, 100);
    EXPECT_DOUBLE_EQ(l.position.y, 30);
    EXPECT_DOUBLE_EQ(l.position.z, 200);
    EXPECT_DOUBLE_EQ(l.velocity.x, 10);
    EXPECT_DOUBLE_EQ(l.velocity.y, -2);
    // The matrix applied to integer axes: its elements rounded to -1, 0 or 1.
    EXPECT_DOUBLE_EQ(l.front.y, 1);
    EXPECT_DOUBLE_EQ(l.top.z, 1);
    frame_time = 0.0;       // a zero-time frame keeps the last velocity
    // The movement is cleared as well, so the 10 expected below can only be the velocity kept from
    // the previous update.
    delta_vp[0] = delta_vp[1] = delta_vp[2] = 0;
    update_3d_listener();
    EXPECT_DOUBLE_EQ(platform::sound_listener_settings().velocity.x, 10);
}

TEST_F(dsound, hardware_3d_needs_more_than_15_free_buffers)
{
    EXPECT_EQ(can_we_support_hardware_3d_sound(), 1);
    // 16 and 15 lie on either side of the limit.
    platform::set_free_hardware_3d_buffers(16);
    EXPECT_EQ(can_we_support_hardware_3d_sound(), 1);
    platform::set_free_hardware_3d_buffers(15);
    EXPECT_EQ(can_we_support_hardware_3d_sound(), 0);
}

TEST(dsound_start, a_refused_primary_buffer_is_fatal)
{
    platform::refuse_primary_sound_buffer(true);
    EXPECT_EXIT(initialise_direct_sound(), testing::ExitedWithCode(255), "Unable to create primary sound buffer");
}

TEST(dsound_start, without_a_device_nothing_plays_and_nothing_breaks)
{
    // A missing device is not fatal, unlike a refused primary buffer: the start returns 0 and the
    // program goes on without sound.
    platform::refuse_sound_device(true);
    EXPECT_EQ(initialise_direct_sound(), 0);
    // The refusal is a global setting, so it is withdrawn as soon as the start has been tried.
    platform::refuse_sound_device(false);
    EXPECT_EQ(sound_installed, 0);
    EXPECT_EQ(create_sound_buffer(100, 8000, 4, 0), nullptr);
    EXPECT_EQ(get_free_sound_channel(), -1);
    EXPECT_EQ(sample_status(nullptr), 1);
    // Playing without a device must leave the channel unclaimed, which the next check confirms.
    play_sound_effect_sample(5, 0, nullptr, 8000, 64, 0x8000, 0);
    EXPECT_EQ(sound_channel_is_free(0), 1);
    pause_all_sound();
    stop_all_sound();
}
