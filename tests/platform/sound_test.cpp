// tests/platform/sound_test.cpp
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window.h"
#include "tests/support/sound_setup.h"

using namespace platform;

// Tests the sound mixer by its output: a test makes a buffer, fills it with a constant sample,
// plays it, asks for a number of output frames and compares the samples, the status and the byte
// cursor with worked-out values. Output frames are interleaved left and right, so frame i is at 2
// * i and 2 * i + 1. Buffers at 44100 advance one source frame per output frame, which makes the
// cursor arithmetic exact. Mixing happens in the test's own calls until the last tests, which open
// a device and wait for its callback to move the cursor. Those tests depend on real time, the
// others do not.
static int32_t cursor(sound_buffer* b)
{
    int32_t at = -1;
    get_sound_buffer_cursor(b, &at);
    return at;
}

TEST(mixer, volume_and_pan_scale_each_channel_and_silence_the_far_one_exactly)
{
    paused_sound_device device;
    // Volume and pan are in hundredths of a decibel, so -1000 scales by 10^(-1000/2000) = 0.31623
    // and 10000 becomes 3162.3. A negative pan lowers the right channel, a positive one the left,
    // and the near channel keeps its level. At -10000 the formula would still leave 0.1 of a step;
    // the expected value is a true 0.
    struct { int32_t volume, pan; double left, right; } cases[] = {
        {0, 0, 10000, 10000},
        {0, -10000, 10000, 0},
        {0, 10000, 0, 10000},
        {-1000, 0, 3162.3, 3162.3},
        {0, -1000, 10000, 3162.3},
        {0, 1000, 3162.3, 10000},
        {-10000, 0, 0, 0},
    };
    for (auto c : cases) {
        sound_buffer* b = create_mixer_buffer(2000, 44100, sound_format_16_mono, false);
        ASSERT_TRUE(b);
        fill_sound_buffer_16(b, 10000);
        ASSERT_EQ(set_sound_buffer_volume(b, c.volume), 1);
        ASSERT_EQ(set_sound_buffer_pan(b, c.pan), 1);
        play_sound_buffer(b, true);
        std::vector<int16_t> out = mix_frames(100);
        for (int i = 0; i < 100; i++) {
            // The tolerance of 0.6 admits the nearest whole sample, 3162 for 3162.3, but not one a
            // full step off.
            EXPECT_NEAR(out[2 * i], c.left, 0.6) << c.volume << " " << c.pan;
            EXPECT_NEAR(out[2 * i + 1], c.right, 0.6) << c.volume << " " << c.pan;
        }
        if (c.left == 0) {
            EXPECT_EQ(out[0], 0);
        }
        if (c.right == 0) {
            EXPECT_EQ(out[1], 0);
        }
        release_mixer_buffer(b);
    }
}

TEST(mixer, formats_feed_the_channels_and_the_sum_is_clamped)
{
    paused_sound_device device;
    sound_buffer* eight = create_mixer_buffer(100, 44100, sound_format_8_mono, false);
    fill_sound_buffer(eight, 0xC0);     // +64 of 8 bits: 16,384 of 16
    play_sound_buffer(eight, true);
    std::vector<int16_t> out = mix_frames(4);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], 16384);
    // Stopped so that it adds nothing to the next sums: with it still playing, the left sample
    // below would be 16,384 + 12,000.
    stop_sound_buffer(eight);

    sound_buffer* stereo = create_mixer_buffer(400, 44100, sound_format_16_stereo, false);
    // The two flags choose the left and the right channel; only the left carries the tone, so a
    // mix-up of channels shows at once.
    fill_sound_buffer_16(stereo, 12000, true, false);
    play_sound_buffer(stereo, true);
    out = mix_frames(4);
    EXPECT_EQ(out[0], 12000);
    EXPECT_EQ(out[1], 0);

    sound_buffer* loud = create_mixer_buffer(400, 44100, sound_format_16_stereo, false);
    fill_sound_buffer_16(loud, 30000, true);
    play_sound_buffer(loud, true);
    // The stereo buffer is still playing, so the left sum of 42,000 must stop at 32,767 instead of
    // wrapping to a negative sample, while the right has only the 30,000.
    out = mix_frames(4);
    EXPECT_EQ(out[0], 32767);           // 12,000 + 30,000
    EXPECT_EQ(out[1], 30000);

    // A new buffer is silent: 0x80 for 8-bit samples.
    sound_buffer* fresh = create_mixer_buffer(8, 8000, sound_format_8_stereo, false);
    uint8_t* p = lock_mixer_buffer(fresh, 0, 8);
    ASSERT_TRUE(p);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(p[i], 0x80);
    unlock_mixer_buffer(fresh, p, 8);
    EXPECT_EQ(sound_buffer_volume(fresh), 0);
}

// Frames of output during which a 1,000-frame buffer at the rate sounds.
static int32_t frames_heard(int32_t rate)
{
    sound_buffer* b = create_mixer_buffer(1000, 11025, sound_format_8_mono, false);
    // 0xA0 is 32 above the 0x80 midpoint, so a sounding frame is nonzero and can be told from the
    // silence after the end.
    fill_sound_buffer(b, 0xA0);
    set_sound_buffer_rate(b, rate);
    // Played once, not looped, so the sound ends by itself. The 10,000 frames mixed next exceed
    // the longest case, 4,000, and the buffer must have stopped by then.
    play_sound_buffer(b, false);
    std::vector<int16_t> out = mix_frames(10000);
    int32_t n = 0;
    for (int i = 0; i < 10000; i++)
        n += out[2 * i] != 0 ? 1 : 0;
    EXPECT_EQ(sound_buffer_status(b) & sound_status_playing, 0u);
    release_mixer_buffer(b);
    return n;
}

TEST(mixer, doubling_the_rate_halves_the_frames_a_sample_lasts)
{
    paused_sound_device device;
    // The length is 1,000 x 44,100 / rate: 4,000 output frames at 11,025, where each source frame
    // lasts four.
    EXPECT_EQ(frames_heard(11025), 4000);
    EXPECT_EQ(frames_heard(22050), 2000);
    EXPECT_EQ(frames_heard(44100), 1000);
}

TEST(mixer, rates_outside_the_range_are_refused_and_0_restores_the_buffer_s_own)
{
    paused_sound_device device;
    sound_buffer* b = create_mixer_buffer(100, 11025, sound_format_8_mono, false);
    // The cases run in order on one buffer, so a refused rate is checked against the one set
    // before it: 99 and 100,001 leave 22,050 in force. Both limits, 100 and 100,000, are accepted,
    // and 0 returns to the 11,025 given at creation.
    struct { int32_t rate; int result; int32_t after; } cases[] = {
        {22050, 1, 22050}, {99, 0, 22050}, {100001, 0, 22050}, {100, 1, 100}, {100000, 1, 100000}, {0, 1, 11025},
    };
    for (auto c : cases) {
        EXPECT_EQ(set_sound_buffer_rate(b, c.rate), c.result) << c.rate;
        EXPECT_EQ(sound_buffer_rate(b), c.after) << c.rate;
    }
    // Creation applies the lower limit too: a rate of 50 gives no buffer, and neither does the
    // format value 3.
    EXPECT_FALSE(create_mixer_buffer(100, 50, sound_format_8_mono, false));
    EXPECT_FALSE(create_mixer_buffer(100, 8000, 3, false));
}

TEST(mixer, a_looping_cursor_wraps_another_stops_at_its_end_and_stop_keeps_the_cursor)
{
    paused_sound_device device;
    sound_buffer* loop = create_mixer_buffer(200, 44100, sound_format_16_mono, false);   // 100 frames
    play_sound_buffer(loop, true);
    // 250 frames are 500 bytes, and 500 modulo the 200-byte buffer is 100.
    mix_frames(250);
    EXPECT_EQ(cursor(loop), 100);       // 50 frames into the third pass
    EXPECT_EQ(sound_buffer_status(loop), sound_status_playing | sound_status_looping);

    stop_sound_buffer(loop);
    mix_frames(30);
    EXPECT_EQ(cursor(loop), 100);
    // Playing again resumes at the kept cursor and does not rewind: 100 + 10 frames x 2 bytes =
    // 120.
    play_sound_buffer(loop, true);
    mix_frames(10);
    EXPECT_EQ(cursor(loop), 120);

    sound_buffer* once = create_mixer_buffer(200, 44100, sound_format_16_mono, false);
    play_sound_buffer(once, false);
    // Stops one frame short of the end, at byte 198 of 200, so the next two frames cross it and
    // the playing flag must clear.
    mix_frames(99);
    EXPECT_EQ(cursor(once), 198);
    mix_frames(2);
    EXPECT_EQ(sound_buffer_status(once), 0u);
}

TEST(mixer, with_nothing_playing_every_frame_is_silence_and_a_stopped_buffer_keeps_its_cursor)
{
    paused_sound_device device;
    sound_buffer* b = create_mixer_buffer(200, 44100, sound_format_16_mono, false);
    fill_sound_buffer_16(b, 12000);
    play_sound_buffer(b, true);
    mix_frames(30);
    stop_sound_buffer(b);
    // Prefilled with a nonzero pattern, so a sample that mix_sound left unwritten would fail the
    // check; silence has to be written, not assumed.
    std::vector<int16_t> out(3000 * 2, 0x5555);
    mix_sound(out.data(), 3000);
    for (size_t i = 0; i < out.size(); i++)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(cursor(b), 60);
    release_mixer_buffer(b);
}

TEST(mixer, locked_bytes_are_heard_only_after_the_unlock_and_never_behind_the_cursor)
{
    paused_sound_device device;
    sound_buffer* b = create_mixer_buffer(1000, 44100, sound_format_8_mono, false);
    // A range must lie inside the buffer: 900 + 101 is one byte past 1,000. A negative offset and
    // an empty range are refused as well.
    EXPECT_FALSE(lock_mixer_buffer(b, 900, 101));
    EXPECT_FALSE(lock_mixer_buffer(b, -1, 10));
    EXPECT_FALSE(lock_mixer_buffer(b, 0, 0));
    play_sound_buffer(b, false);
    // One byte per frame puts the cursor at 100, the border between the two locks that follow.
    mix_frames(100);

    // Behind the cursor: already mixed.
    uint8_t* behind = lock_mixer_buffer(b, 0, 100);
    ASSERT_TRUE(behind);
    for (int i = 0; i < 100; i++)
        behind[i] = 0xFF;
    unlock_mixer_buffer(b, behind, 100);

    uint8_t* ahead = lock_mixer_buffer(b, 100, 900);
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(lock_mixer_buffer(b, 0, 10));     // one lock at a time
    for (int i = 0; i < 900; i++)
        ahead[i] = 0xFF;
    // Mixed while the lock is held: the cursor moves on from 100 to 200, but the 0xFF bytes
    // already written through the pointer are not heard, and the old silence comes out.
    std::vector<int16_t> out = mix_frames(100);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[199], 0);
    unlock_mixer_buffer(b, ahead, 900);
    out = mix_frames(100);
    // The first frame after the unlock is byte 200, now 0xFF: 127 x 256 = 32,512.
    EXPECT_EQ(out[0], (0xFF - 128) * 256);
    out = mix_frames(800);      // to the end: the first 100 bytes are not heard again
    EXPECT_EQ(sound_buffer_status(b), 0u);
}

TEST(mixer, a_duplicate_shares_the_bytes_with_a_cursor_of_its_own)
{
    paused_sound_device device;
    sound_buffer* a = create_mixer_buffer(400, 44100, sound_format_8_mono, false);
    fill_sound_buffer(a, 0x90);
    sound_buffer* d = duplicate_mixer_buffer(a);
    ASSERT_TRUE(d);
    play_sound_buffer(a, true);
    mix_frames(50);
    EXPECT_EQ(cursor(a), 50);
    EXPECT_EQ(cursor(d), 0);
    stop_sound_buffer(a);
    // The original goes first, so the duplicate must keep the shared bytes alive by itself and
    // still play them below.
    release_mixer_buffer(a);
    set_sound_buffer_volume(d, -1000);
    play_sound_buffer(d, true);
    std::vector<int16_t> out = mix_frames(10);
    // 0x90 is 16 above the midpoint, 4,096 in 16 bits, and the duplicate's own volume of -1000
    // brings that to about 1,295.
    EXPECT_NEAR(out[0], 16 * 256 * 0.31623, 1.0);
    EXPECT_EQ(cursor(d), 10);
}

TEST(mixer, lost_buffers_refuse_to_play_and_to_lock_until_restored)
{
    paused_sound_device device;
    sound_buffer* b = create_mixer_buffer(100, 8000, sound_format_8_mono, false);
    fill_sound_buffer(b, 0xF0);
    play_sound_buffer(b, true);
    lose_sound_buffers();
    // Compared for equality, not by mask: the loss also clears the playing and looping flags.
    EXPECT_EQ(sound_buffer_status(b), sound_status_lost);
    EXPECT_EQ(play_sound_buffer(b, true), 0);
    EXPECT_FALSE(lock_mixer_buffer(b, 0, 10));
    EXPECT_EQ(restore_sound_buffer(b), 1);
    uint8_t* p = lock_mixer_buffer(b, 0, 100);
    ASSERT_TRUE(p);
    EXPECT_EQ(p[0], 0x80);              // the bytes went with the loss
    unlock_mixer_buffer(b, p, 100);
}

// Gives each positional test a paused device and a 3D buffer with a constant tone of 8,000. The
// buffer holds 100,000 frames, far more than a test consumes, so its end does not disturb the
// cursor measurements.
struct positional : testing::Test {
    paused_sound_device device;
    sound_buffer* buffer = nullptr;
    sound_3d_buffer* interface = nullptr;

    void SetUp() override
    {
        sound_listener l = sound_listener_settings();
        l.distance_factor = 0.3048;
        l.doppler_factor = 0.66;
        // The current settings are read, two factors changed and the whole put back; false applies
        // them at once, without a commit.
        set_sound_listener(l, false);
        buffer = create_mixer_buffer(200000, 22050, sound_format_16_mono, true);
        fill_sound_buffer_16(buffer, 8000);
        interface = get_sound_3d_buffer(buffer);
        ASSERT_TRUE(interface);
        // Full level up to a distance of 10, then 10 / distance as far as 100.
        set_sound_3d_distances(interface, 10.0, 100.0);
    }
};

TEST_F(positional, gain_follows_the_distance_and_the_pan_the_bearing)
{
    EXPECT_EQ(set_sound_buffer_pan(buffer, 0), 0);        // no pan control
    // The level is 8,000 x 10 / distance, held at 8,000 inside the minimum: 20 away gives 4,000
    // and 100 gives 800. Only the bearing to the side moves the pan; a source behind or above
    // stays centred.
    struct { sound_vector at; double left, right; } cases[] = {
        {{0, 0, 5}, 8000, 8000},
        {{0, 0, 10}, 8000, 8000},
        {{0, 0, 20}, 4000, 4000},
        {{0, 0, -20}, 4000, 4000},      // behind: folded to the front
        {{0, 20, 0}, 4000, 4000},       // above
        {{0, 0, 100}, 800, 800},
        {{0, 0, 100.5}, 0, 0},          // muted beyond the maximum
        {{20, 0, 0}, 0, 4000},          // hard right
        {{-20, 0, 0}, 4000, 0},         // hard left
    };
    play_sound_buffer(buffer, true);
    for (auto c : cases) {
        set_sound_3d_position(interface, c.at);
        std::vector<int16_t> out = mix_frames(8);
        // Indexes 14 and 15 are the left and right of the eighth frame, the last one mixed after
        // the move.
        EXPECT_NEAR(out[14], c.left, 1.0) << c.at.x << " " << c.at.y << " " << c.at.z;
        EXPECT_NEAR(out[15], c.right, 1.0) << c.at.x << " " << c.at.y << " " << c.at.z;
        if (c.left == 0) {
            EXPECT_EQ(out[14], 0);
        }
        if (c.right == 0) {
            EXPECT_EQ(out[15], 0);
        }
    }
    // 45 degrees to the left: the game's pan 0x8000 - trunc(sin 45 x 0x8000) = 9,598, which is
    // 9,598 x 10,000 / 0x8000 - 10,000 = -7,071 hundredths of a decibel off the right.
    set_sound_3d_position(interface, {-10, 0, 10});
    std::vector<int16_t> out = mix_frames(4);
    // The distance is the square root of 200, about 14.14, so the left sample is about 5,657. The
    // right one is a further 70.71 decibels down, between 1 and 2.
    double r = 10.0 / std::sqrt(200.0) * 8000;
    EXPECT_NEAR(out[6], r, 1.0);
    EXPECT_NEAR(out[7], r * std::pow(10.0, -7071 / 2000.0), 1.0);

    // Disabled: a plain, centred buffer wherever it is.
    set_sound_3d_mode(interface, sound_3d_disabled);
    // At 500 to the left the 3D rules would mute it, being past the maximum of 100, so the full
    // 8,000 on both sides shows that distance and bearing are ignored.
    set_sound_3d_position(interface, {-500, 0, 0});
    out = mix_frames(4);
    EXPECT_EQ(out[6], 8000);
    EXPECT_EQ(out[7], 8000);
}

TEST_F(positional, an_approaching_source_speeds_its_cursor_by_the_doppler_ratio)
{
    set_sound_3d_position(interface, {0, 0, 50});
    play_sound_buffer(buffer, false);
    mix_frames(20000);
    double still = cursor(buffer);
    // Rewound so that both runs cover the same 20,000 output frames from byte 0 and their cursors
    // can be divided.
    set_sound_buffer_cursor(buffer, 0);
    set_sound_3d_velocity(interface, {0, 0, -100});       // towards the head at 100 ft/s
    mix_frames(20000);
    double moving = cursor(buffer);
    EXPECT_EQ(still, 20000.0);      // 10,000 frames of 2 bytes
    // The closing speed of 100 times the doppler factor 0.66 is 66, against a speed of sound of
    // 1,125: a ratio of 1.0623, or about 21,246 bytes for 20,000. The tolerance is worth 4 bytes,
    // two frames.
    EXPECT_NEAR(moving / still, 1125.0 / (1125.0 - 66.0), 2e-4);

    set_sound_buffer_cursor(buffer, 0);
    set_sound_3d_velocity(interface, {0, 0, 100});        // away
    mix_frames(20000);
    EXPECT_NEAR(cursor(buffer) / still, 1125.0 / (1125.0 + 66.0), 2e-4);
}

TEST(mixer_listener, deferred_values_wait_for_the_commit)
{
    sound_listener l = sound_listener_settings();
    l.position = {1, 2, 3};
    // True defers the change: the current settings keep the old position and the pending ones show
    // the new until the commit.
    set_sound_listener(l, true);
    EXPECT_EQ(sound_listener_settings().position.x, 0.0);
    EXPECT_EQ(sound_listener_pending().position.y, 2.0);
    commit_sound_listener();
    EXPECT_EQ(sound_listener_settings().position.z, 3.0);
}

TEST(mixer_caps, report_32_free_3d_buffers_until_a_test_sets_another_count)
{
    sound_caps caps;
    get_sound_caps(&caps);
    EXPECT_EQ(caps.free_hw_3d_static_buffers, 32);
    EXPECT_EQ(caps.min_secondary_rate, 100);
    EXPECT_EQ(caps.max_secondary_rate, 100000);
    set_free_hardware_3d_buffers(15);
    get_sound_caps(&caps);
    EXPECT_EQ(caps.free_hw_3d_static_buffers, 15);
}

// Whether the open device's own callback moves a looping buffer's cursor within a second.
static bool callback_moves_a_playing_buffer()
{
    sound_buffer* b = create_mixer_buffer(100, 44100, sound_format_8_mono, false);
    play_sound_buffer(b, true);
    int32_t first = cursor(b);
    // Polls for up to 200 x 5 ms and leaves at the first change. The test is for a different
    // cursor, not a larger one, because the 100-byte loop wraps about every 2.3 ms.
    for (int i = 0; i < 200; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (cursor(b) != first)
            return true;
    }
    return false;
}

TEST(mixer_device, the_dummy_device_runs_the_callback_by_itself)
{
    ASSERT_EQ(open_sound_device(44100, 2), 1);
    // Nothing here asks for frames, so only the device's callback can move the cursor.
    EXPECT_TRUE(callback_moves_a_playing_buffer());
    close_sound_device();
}

// SDL told to use a driver it does not have: the real backend's default device is then the
// silent output, which runs the callback like a sound card, and one line says so.
TEST(mixer_device, without_an_audio_driver_the_default_device_is_the_silent_output)
{
    // Set before the device is opened, since SDL reads this variable when it starts its audio; the
    // last argument replaces a value already present.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    select_backend(backend_kind::sdl);
    // Capture starts before the open, which is when the message is written.
    testing::internal::CaptureStderr();
    ASSERT_EQ(open_sound_device(44100, 2), 1);
    std::string said = testing::internal::GetCapturedStderr();
    // A position of 0 means the output begins with this text; together with the single newline
    // counted below, nothing else was printed.
    EXPECT_EQ(said.find("skarn: no sound device ("), 0u) << said;
    EXPECT_NE(said.find("): the game runs without sound\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(sound_output_rate(), 44100);
    EXPECT_TRUE(callback_moves_a_playing_buffer());
    close_sound_device();
    // The backend choice outlives the test, so headless is selected again for the tests that
    // follow in this process.
    select_backend(backend_kind::headless);
}
