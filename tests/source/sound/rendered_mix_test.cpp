// tests/source/sound/rendered_mix_test.cpp
// The whole path from the game's play calls to the device, captured by SDL's disk driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "library/config/prefs.h"
#include "library/os/file.h"
#include "library/sound/dsound.h"
#include "platform/files.h"
#include "source/sound/sound.h"
#include "tests/support/file_tree.h"

using namespace skarn;

// A missing file counts as empty, so waiting can begin before the device has created the capture.
static int64_t file_size(const std::string& path)
{
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(n);
}

// Waits until the device has written the frames more to the capture.
static void wait_for_frames(const std::string& capture, int64_t frames)
{
    // A frame is four bytes: two channels of 16 bits.
    int64_t target = file_size(capture) + frames * 4;
    // The wait gives up after 1000 sleeps of 5 ms, about five seconds, without reporting it. A
    // stalled device then shows up in the checks on the captured runs.
    for (int i = 0; i < 1000 && file_size(capture) < target; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

static void write_wav(const std::string& path, const std::vector<int16_t>& samples, int32_t rate)
{
    // Bytes go out lowest first, as WAV requires, whatever the byte order of the machine: 0x1234
    // in two bytes is 34 12.
    auto word = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::string h = "RIFF";
    // The RIFF size leaves out its own first eight bytes: 4 for WAVE, 24 for the format chunk and
    // 8 for the data chunk's header make 36.
    word(h, 36 + data, 4);
    h += "WAVEfmt ";
    word(h, 16, 4);
    word(h, 1, 2);                                  // PCM
    word(h, 2, 2);
    word(h, static_cast<uint32_t>(rate), 4);
    word(h, static_cast<uint32_t>(rate) * 4, 4);
    word(h, 4, 2);
    word(h, 16, 2);
    h += "data";
    word(h, data, 4);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << h;
    std::string body;
    for (int16_t s : samples)
        word(body, static_cast<uint16_t>(s), 2);
    out << body;
}

// The range is half open, so last - first is the length in frames.
struct sound_run {
    size_t first, last;         // frames, last one past
};

// Stretches of sound separated by at least a fiftieth of a second of exact silence.
static std::vector<sound_run> runs_of_sound(const std::vector<int16_t>& s)
{
    std::vector<sound_run> runs;
    size_t frames = s.size() / 2, quiet = 0;
    for (size_t i = 0; i < frames; i++) {
        if (s[2 * i] == 0 && s[2 * i + 1] == 0) {
            quiet++;
            continue;
        }
        // A tone passes through zero at its crossings, so short silences must not split it. At
        // 44100 Hz, 882 frames are a fiftieth of a second.
        if (runs.empty() || quiet >= 882)
            runs.push_back({i, i + 1});
        runs.back().last = i + 1;
        quiet = 0;
    }
    return runs;
}

static double rms(const std::vector<int16_t>& s, const sound_run& r, int channel)
{
    // Samples are interleaved, with channel 0 on the left and 1 on the right. A run holds at least
    // one frame, so the division below is never by zero.
    double sum = 0;
    for (size_t i = r.first; i < r.last; i++)
        sum += double(s[2 * i + channel]) * s[2 * i + channel];
    return std::sqrt(sum / double(r.last - r.first));
}

TEST(rendered_mix, a_click_and_a_tone_hard_left_centred_and_hard_right)
{
    file_tree user;
    std::string capture = user.path("capture.raw");
    // SDL reads these variables when the audio device is opened, so they must be set before
    // initialise_direct_sound.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    platform::set_user_folder(user.root.c_str());
    set_preferences_filename("prefs.cfg");
    register_read_only_path(SKARN_TEST_DATA);
    ASSERT_EQ(initialise_direct_sound(), 1);
    initialise_sound();
    int32_t rate = platform::sound_output_rate();

    // A 440 Hz tone of a third of a second at half scale.
    int32_t frames = rate / 3;
    sound_buffer* tone = create_sound_buffer(frames * 2, rate, platform::sound_format_16_mono, 0);
    ASSERT_TRUE(tone);
    uint8_t* p = lock_sound_buffer(tone, 0, frames * 2);
    ASSERT_TRUE(p);
    for (int32_t i = 0; i < frames; i++) {
        auto v = static_cast<int16_t>(std::lround(16000 * std::sin(2 * 3.14159265358979 * 440 * i / rate)));
        // The buffer takes 16-bit samples with the low byte first.
        p[2 * i] = static_cast<uint8_t>(v & 0xFF);
        p[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    unlock_sound_buffer(tone, p, frames * 2);

    wait_for_frames(capture, rate / 10);
    ASSERT_EQ(play_sound(667, 8, 64, 0x8000), 8);
    // The click lasts a tenth of a second, and the further quarter leaves far more silence than
    // runs_of_sound needs to separate it from the tone.
    wait_for_frames(capture, rate / 10 + rate / 4);
    for (int32_t pan : {0, 0x8000, 0xFFFF}) {
        play_sound_effect_sample(-1, 0, tone, rate, 64, pan, 0);
        wait_for_frames(capture, frames);
        // The time waited may not match the mixer's progress exactly, so the channel is polled
        // until it no longer reports playing, for about a second at most.
        for (int i = 0; i < 200 && get_channel_sample_status(0) == 2; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wait_for_frames(capture, rate / 4);
    }
    // Sound is shut down before the capture is read, so that nothing is still being added to it.
    deinitialise_direct_sound();
    unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(capture, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    // Each byte goes through uint8_t first, since a negative char would spread its sign bits over
    // the high byte.
    for (size_t i = 0; i < s.size(); i++)
        s[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    // The recording is saved before the checks, so a failed run can still be listened to.
    write_wav(std::string(SKARN_TEST_OUTPUT) + "/rendered_mix.wav", s, rate);

    std::vector<sound_run> runs = runs_of_sound(s);
    ASSERT_EQ(runs.size(), 4u) << "the click, then the tone left, centred and right";
    // The click: centred, so the channels are the same sample for sample.
    EXPECT_GT(rms(s, runs[0], 0), 1000.0);
    EXPECT_EQ(rms(s, runs[0], 0), rms(s, runs[0], 1));
    // The expected tenth of a second may be off by a hundredth: 4410 frames give or take 441 at
    // 44100 Hz.
    EXPECT_NEAR(double(runs[0].last - runs[0].first), rate / 10.0, rate / 100.0);
    // Hard left: nothing at all on the right.
    EXPECT_GT(rms(s, runs[1], 0), 10000.0);
    EXPECT_EQ(rms(s, runs[1], 1), 0.0);
    // Centred: the channels within 0.1 dB.
    EXPECT_GT(rms(s, runs[2], 0), 10000.0);
    EXPECT_LT(std::fabs(20 * std::log10(rms(s, runs[2], 0) / rms(s, runs[2], 1))), 0.1);
    // Hard right: nothing at all on the left.
    EXPECT_EQ(rms(s, runs[3], 0), 0.0);
    EXPECT_GT(rms(s, runs[3], 1), 10000.0);
    // The tone begins on a zero sample, which counts as silence, so a run can be slightly shorter
    // than the tone.
    for (size_t r = 1; r < 4; r++)
        EXPECT_NEAR(double(runs[r].last - runs[r].first), frames, 50.0) << r;
}
