// tests/source/sound/sound_test.cpp
#include "source/sound/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/os/file.h"
#include "library/sound/dsound.h"
#include "platform/files.h"
#include "platform/soundmix.h"
#include "source/gameloop.h"
#include "source/initpref.h"
#include "source/sound/bank.h"
#include "source/sound/cache.h"
#include "source/sound/effects.h"
#include "source/sound/gamefx.h"
#include "tests/support/file_tree.h"
#include "tests/support/sound_bank.h"
#include "tests/support/sound_setup.h"

using namespace skarn;

// Each test gets its own user folder and an open but paused device. With the device paused, sounds
// move on only when a test mixes frames itself, so what is playing does not depend on timing.
struct sound_start : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        set_preferences_filename("prefs.cfg");
        ASSERT_EQ(initialise_direct_sound(), 1);
        platform::pause_sound_device(true);
    }
    void TearDown() override
    {
        deinitialise_direct_sound();
        do_save_preferences_file();
    }
    // Reads the bank again from nothing.
    void reload(const std::string& bank)
    {
        // The old samples are released before the table that refers to them is rebuilt, and only
        // then is the new bank read.
        user.write("sound/minimal.blk", bank);
        deinitialise_sound_data();
        initialise_effect_table();
        load_minimal_sound_effects();
    }
    static std::string sample_of(int32_t e)
    {
        if (!effect[e].sample)
            return "none";
        // The length is passed explicitly because samples may contain zero bytes, which would end
        // a C string.
        return std::string(reinterpret_cast<const char*>(effect[e].sample), static_cast<size_t>(effect[e].length));
    }
};

TEST_F(sound_start, bank_records_are_kept_skipped_or_end_the_reading)
{
    // Silence is 0x80 in unsigned 8-bit sound and 0 in 16-bit sound. The explicit length of 2
    // keeps the zero bytes, which a plain literal would lose.
    std::string s8 = std::string("\x80\x80", 2), s16 = std::string("\0\0", 2);
    struct { const char* what; std::string bank; std::vector<std::pair<int32_t, std::string>> expect; } cases[] = {
        {"a short record gets four bytes, the missing ones silent",
         bank_record(10, "ab") + bank_record(593, "cd") + bank_end(),
         {{10, "ab" + s8}, {593, "cd" + s16}}},
        {"an effect met twice keeps its first bytes and length",
         bank_record(20, "AAAAAA") + bank_record(20, "BBBBBBBBBB") + bank_record(21, "CCCC") + bank_end(),
         {{20, "AAAAAA"}, {21, "CCCC"}}},
        {"effects outside the table are skipped",
         bank_record(700, "xxxx") + bank_record(-5, "yyyy") + bank_record(100000, "zz") + bank_record(22, "DDDD") + bank_end(),
         {{22, "DDDD"}}},
        {"a negative length ends the reading",
         bank_record(23, "EEEE") + bank_word(24) + bank_word(-1) + bank_record(25, "FFFF") + bank_end(),
         {{23, "EEEE"}, {24, "none"}, {25, "none"}}},
        {"a length past the end ends the reading",
         bank_record(26, "GGGG") + bank_word(27) + bank_word(1000) + "HHHHHHHHHH",
         {{26, "GGGG"}, {27, "none"}}},
        {"a cut header ends the reading",
         bank_record(28, "IIII") + bank_word(29) + "\x04\x00",
         {{28, "IIII"}, {29, "none"}}},
        {"no end marker keeps every record",
         bank_record(30, "JJJJ"),
         {{30, "JJJJ"}}},
        {"an empty record is four silent bytes",
         bank_record(31, "") + bank_end(),
         {{31, s8 + s8}}},
    };
    for (auto& c : cases) {
        reload(c.bank);
        // A bank that ends early still counts as installed: the records before the fault are kept
        // and the later effects simply have no sample.
        EXPECT_EQ(sound_data_installed, 1) << c.what;
        for (auto& [e, bytes] : c.expect) {
            EXPECT_EQ(sample_of(e), bytes) << c.what << ", effect " << e;
            if (bytes != "none") {
                EXPECT_EQ(effect[e].length, static_cast<int32_t>(bytes.size())) << c.what;
            }
        }
    }
}

TEST_F(sound_start, without_a_bank_the_game_runs_silently)
{
    initialise_sound();
    EXPECT_EQ(sound_data_installed, 1);
    for (int32_t e = 0; e < number_of_effects; e++)
        ASSERT_EQ(effect[e].sample, nullptr) << e;
    // The table has one row past the last effect, whose null name marks its end.
    EXPECT_EQ(effect[number_of_effects].name, nullptr);
    // The count is taken before the failing calls to show that a refused sound does not leave a
    // buffer behind.
    int32_t buffers = platform::sound_buffers_in_use();
    EXPECT_EQ(play_sound(667, 8, 64, 0x8000), -1);
    vec3d p{0, 0, 0}, v{0, 0, 0};
    EXPECT_EQ(play_3d_sound_effect(624, 10, &p, &v, 50), -1);
    EXPECT_EQ(platform::sound_buffers_in_use(), buffers);
}

TEST_F(sound_start, the_bank_is_read_only_with_the_minimal_effects_preference)
{
    // The preference is set before each reload because it is consulted while loading. Skipping the
    // bank is not a failure, so the data still counts as installed.
    sound_effects_minimal = 0;
    reload(bank_record(40, "KKKK") + bank_end());
    EXPECT_EQ(sample_of(40), "none");
    EXPECT_EQ(sound_data_installed, 1);
    sound_effects_minimal = 2;
    reload(bank_record(40, "KKKK") + bank_end());
    EXPECT_EQ(sample_of(40), "KKKK");
}

TEST_F(sound_start, the_generated_bank_gives_every_effect_a_tenth_of_a_second)
{
    register_read_only_path(SKARN_TEST_DATA);
    initialise_sound();
    for (int32_t e = 0; e < number_of_effects; e++) {
        ASSERT_TRUE(effect[e].sample) << e;
        // A 22050 Hz effect in 16 bits should have 2205 * 2 = 4410 bytes. The division comes
        // first, so 11025 Hz gives 1102 frames.
        int32_t bytes_per_frame = effect[e].format == platform::sound_format_16_mono ? 2 : 1;
        EXPECT_EQ(effect[e].length, effect[e].rate / 10 * bytes_per_frame) << e;
    }
    // Two effects are compared to show that the generated bank does not repeat one sample
    // throughout.
    EXPECT_NE(sample_of(667), sample_of(670));
}

// The table's telling rows and its counts.
TEST(effect_table, rows_have_the_rates_formats_and_loops_by_role)
{
    initialise_effect_table();
    int32_t looping = 0, eight_bit = 0, not_always = 0;
    // Each pair is a rate and the number of rows found with it, filled in by the loop.
    std::vector<std::pair<int32_t, int32_t>> rates = {{8000, 0}, {11025, 0}, {22050, 0}, {5512, 0}, {44100, 0}, {2000, 0}};
    for (int32_t e = 0; e < number_of_effects; e++) {
        looping += effect[e].looping;
        eight_bit += effect[e].format == 4 ? 1 : 0;
        not_always += sound_game_data[e].always_play ? 0 : 1;
        for (auto& r : rates)
            r.second += effect[e].rate == r.first ? 1 : 0;
    }
    EXPECT_EQ(looping, 25);
    EXPECT_EQ(eight_bit, 620);
    EXPECT_EQ(not_always, 61);
    // The counts add up to 700, the whole table, so no row can have a rate missing from this list.
    std::vector<std::pair<int32_t, int32_t>> counts = {{8000, 514}, {11025, 97}, {22050, 57}, {5512, 25}, {44100, 6}, {2000, 1}};
    EXPECT_EQ(rates, counts);
    EXPECT_EQ(effect[593].rate, 22050);
    EXPECT_EQ(effect[593].format, 5);
    for (int32_t e : {593, 594, 595, 597, 599, 648, 682})
        EXPECT_EQ(effect[e].looping, 1) << e;
    EXPECT_EQ(effect[599].rate, 8000);
    EXPECT_EQ(effect[667].rate, 44100);
    EXPECT_EQ(sound_game_data[0].interval, 12000);
    EXPECT_EQ(sound_game_data[624].range, 102400);
}

// This adds the generated bank and a known clock to the paused device. The bank's effects last a
// tenth of a second, so mixing 44100 frames takes the ones that do not loop well past their end.
struct sound_playing : sound_start {
    void SetUp() override
    {
        sound_start::SetUp();
        register_read_only_path(SKARN_TEST_DATA);
        game_clock_time = 1;
        initialise_sound();
    }
    // Plays every effect out to its end.
    static void run_out() { mix_frames(44100); }
};

TEST_F(sound_playing, an_idle_cached_effect_replays_from_its_buffer_without_a_download)
{
    ASSERT_EQ(play_sound(615, 4, 64, 0x8000), 4);
    sound_buffer* b = channel_info[4].buffer;
    ASSERT_TRUE(b);
    run_out();
    uint8_t* p = lock_sound_buffer(b, 0, 1);
    // The changed byte serves as a marker: copying the sample into the buffer again would
    // overwrite it, so finding it later proves that the buffer was reused as it stood.
    p[0] = 0x11;
    unlock_sound_buffer(b, p, 1);
    game_clock_time = 50;
    play_sound(615, 5, 64, 0x8000);
    EXPECT_EQ(channel_info[5].buffer, b);
    p = lock_sound_buffer(b, 0, 1);
    EXPECT_EQ(p[0], 0x11);
    unlock_sound_buffer(b, p, 1);
    // The entry keeps the tick at which it was made, although it was replayed at 50. Age in the
    // cache therefore counts from creation, not from last use.
    EXPECT_EQ(sound_cache[0].time, 1);      // not refreshed
}

TEST_F(sound_playing, the_first_empty_entry_then_the_oldest_idle_one_never_one_made_at_this_tick)
{
    game_clock_time = 100;
    // All sixteen entries are filled at tick 100, through a single channel, so they tie for age.
    for (int32_t i = 0; i < sound_cache_size; i++) {
        play_sound(100 + i, 0, 64, 0x8000);
        EXPECT_EQ(sound_cache[i].effect, 100 + i) << "the first empty entry";
    }
    run_out();
    int32_t buffers = platform::sound_buffers_in_use();
    // The channel number comes back even though nothing was played, so the return value alone does
    // not prove a sound started. The null buffer is what shows it.
    EXPECT_EQ(play_sound(200, 1, 64, 0x8000), 1);       // every entry is of this tick
    EXPECT_EQ(channel_info[1].buffer, nullptr);
    EXPECT_EQ(platform::sound_buffers_in_use(), buffers);

    // One tick later the entries of tick 100 may be replaced, and with equal ages the lowest index
    // goes first.
    game_clock_time = 101;
    play_sound(200, 1, 64, 0x8000);
    EXPECT_EQ(sound_cache[0].effect, 200);              // the first of the oldest
    EXPECT_EQ(sound_cache[0].time, 101);
    play_sound(201, 2, 64, 0x8000);                     // entry 0 is of this tick now
    EXPECT_EQ(sound_cache[1].effect, 201);
    run_out();

    // Entry 7 is made older than the rest by hand, to show that age outranks position: entries 2
    // to 6 are also idle and come before it.
    sound_cache[7].time = 50;
    game_clock_time = 102;
    play_sound(202, 3, 64, 0x8000);
    EXPECT_EQ(sound_cache[7].effect, 202);
    play_sound(200, 4, 64, 0x8000);                     // still cached and idle
    EXPECT_EQ(channel_info[4].buffer, sound_cache[0].buffer);
}

TEST_F(sound_playing, sixteen_playing_buffers_play_nothing_new)
{
    // Each effect has its own channel and tick, and no frames are mixed, so all sixteen entries
    // stay busy.
    for (int32_t i = 0; i < sound_cache_size; i++) {
        game_clock_time = 10 + i;
        play_sound(300 + i, i, 64, 0x8000);
    }
    game_clock_time = 1000;
    end_channel_sample(3);
    // The effect number is cleared so that the 400 found below must have been written by the new
    // call.
    channel_info[3].effect = 0;
    // Entry 0 is older, made at tick 10 against 13, but it is still playing. Being idle comes
    // before being old.
    EXPECT_EQ(play_sound(400, 3, 64, 0x8000), 3);    // entry 3 has stopped: it makes way
    EXPECT_EQ(channel_info[3].effect, 400);
    EXPECT_EQ(sound_cache[3].effect, 400);
    int32_t buffers = platform::sound_buffers_in_use();
    // With no idle entry the call changes nothing: channel 0 keeps effect 300 and no buffer is
    // made for 401.
    play_sound(401, 0, 64, 0x8000);
    EXPECT_EQ(channel_info[0].effect, 300);          // still the old sound
    EXPECT_EQ(platform::sound_buffers_in_use(), buffers);
    for (const sound_cache_entry& c : sound_cache)
        EXPECT_NE(c.effect, 401);
}

TEST_F(sound_playing, a_replaced_buffer_leaves_the_channels_that_played_it)
{
    game_clock_time = 1;
    play_sound(500, 6, 64, 0x8000);
    run_out();
    // Fifteen more effects fill the cache, so the next new one has to replace an entry. They use
    // channel 7 to leave channel 6 pointing at entry 0's buffer.
    for (int32_t i = 1; i < sound_cache_size; i++)
        play_sound(500 + i, 7, 64, 0x8000);
    run_out();
    game_clock_time = 2;
    play_sound(520, 8, 64, 0x8000);                  // replaces entry 0, effect 500
    EXPECT_EQ(sound_cache[0].effect, 520);
    // Channel 6 had finished but still referred to the replaced buffer. Its pointer has to be
    // cleared, or later calls on that channel would reach a buffer no longer its own.
    EXPECT_EQ(channel_info[6].buffer, nullptr);
}

TEST_F(sound_playing, play_sound_scales_by_the_master_volume_and_3d_sounds_are_positional)
{
    sound_master_volume = 31;
    play_sound(620, 2, 64, 0x4000);                  // 64 x 31 / 63 = 31
    sound_buffer* b = channel_info[2].buffer;
    // Volume is in hundredths of a decibel: 64000 / 31 is 2064 in whole numbers, giving -1064.
    EXPECT_EQ(platform::sound_buffer_volume(b), 1000 - 64000 / 31);
    // 0x4000 lies halfway between hard left at 0 and centre at 0x8000, hence half of the full
    // -10000.
    EXPECT_EQ(platform::sound_buffer_pan(b), -5000);
    EXPECT_EQ(sample_status(b), 2);

    vec3d p{256 * 100, 0, 0}, v{0, 0, 0};
    EXPECT_EQ(play_3d_sound_effect(624, 10, &p, &v, 64), 10);
    ASSERT_TRUE(channel_info[10].buffer_3d);
    const platform::sound_3d_state& s = channel_info[10].buffer->state_3d;
    // Effect 624 has a range of 102400, which divided by 256 makes a minimum distance of 400 and a
    // maximum of 6400.
    EXPECT_DOUBLE_EQ(s.minimum, 102400 / 256.0);
    EXPECT_DOUBLE_EQ(s.maximum, 16 * 102400 / 256.0);
    // The master volume is still 31 here, yet full volume 64 gives 1000 - 64000 / 64 = 0, so it
    // was not applied.
    EXPECT_EQ(platform::sound_buffer_volume(channel_info[10].buffer), 0);     // not scaled
    // Without a velocity the sound still plays, but as an ordinary buffer with no 3D part.
    EXPECT_EQ(play_3d_sound_effect(625, 11, &p, nullptr, 64), 11);
    EXPECT_EQ(channel_info[11].buffer_3d, nullptr);
    EXPECT_TRUE(channel_info[11].buffer);
    EXPECT_EQ(play_3d_sound_effect(625, -1, &p, &v, 64), -1);
}

TEST_F(sound_playing, every_play_function_plays_nothing_with_sound_off_or_effects_disabled)
{
    vec3d p{0, 0, 0}, v{0, 0, 0};
    // One sound is started while everything is still on, so the loop can also show that the stop
    // functions leave it alone.
    play_sound(600, 0, 64, 0x8000);
    for (int off = 0; off < 2; off++) {
        // The first pass has sound not installed but effects enabled, the second the reverse, so
        // each switch is tested alone.
        sound_installed = off == 0 ? 0 : 1;
        sound_effects_enabled = off == 0 ? 1 : 0;
        int32_t buffers = platform::sound_buffers_in_use();
        EXPECT_EQ(play_sound(601, 1, 64, 0x8000), -1);
        EXPECT_EQ(play_3d_sound_effect(602, 2, &p, &v, 64), -1);
        EXPECT_EQ(play_3d_sound_effect(603, 3, nullptr, nullptr, 64), -1);
        stop_sound_effect(600);
        stop_game_sounds();
        EXPECT_EQ(platform::sound_buffers_in_use(), buffers);
        EXPECT_EQ(channel_info[1].buffer, nullptr);
        EXPECT_TRUE(channel_info[0].buffer);           // the stop functions did nothing either
    }
}

TEST_F(sound_playing, the_stop_functions_end_their_channels)
{
    play_sound(599, 0, 64, 0x8000);
    play_sound(599, 1, 64, 0x8000);
    play_sound(648, 2, 64, 0x8000);
    // The flag is set by hand so that its clearing can be seen. The same effect is on two
    // channels, and both must be stopped while effect 648 plays on.
    gun_playing = 1;
    stop_gattling_gun_sound();
    EXPECT_EQ(channel_info[0].buffer, nullptr);
    EXPECT_EQ(channel_info[1].buffer, nullptr);
    EXPECT_TRUE(channel_info[2].buffer);
    EXPECT_EQ(gun_playing, 0);
    stop_sound_effect(648);
    EXPECT_EQ(channel_info[2].buffer, nullptr);
    play_sound(648, 9, 64, 0x8000);
    // The three remembered channels are given valid numbers so that their reset to -1 shows.
    radio_channel = 8;
    cockpit_channel = 14;
    afterburner_channel = 7;
    stop_game_sounds_except_explosions();
    EXPECT_EQ(channel_info[9].buffer, nullptr);
    EXPECT_EQ(radio_channel, -1);
    EXPECT_EQ(cockpit_channel, -1);
    EXPECT_EQ(afterburner_channel, -1);
}

TEST_F(sound_playing, explosions_and_guns_are_too_many_on_more_than_8_channels)
{
    // Some numbers appear twice because the limit counts channels, not different effects.
    int32_t loud[] = {7, 8, 9, 10, 11, 21, 7, 8, 9};
    for (int32_t i = 0; i < 8; i++)
        play_sound(loud[i], i, 64, 0x8000);
    // Effect 12 is not one of those counted: nine channels are busy, but eight explosions or guns
    // are still allowed. The next one makes nine.
    play_sound(12, 8, 64, 0x8000);
    EXPECT_EQ(should_i_play_yet_ANOTHER_explosion_slash_gun_sound_or_should_i_let_morv_access_to_the_other_ninety_nine_percent_of_the_sounds(), 0);
    play_sound(loud[8], 9, 64, 0x8000);
    EXPECT_EQ(should_i_play_yet_ANOTHER_explosion_slash_gun_sound_or_should_i_let_morv_access_to_the_other_ninety_nine_percent_of_the_sounds(), 1);
}

TEST_F(sound_playing, restore_sounds_downloads_every_cached_buffer_again)
{
    play_sound(610, 0, 64, 0x8000);
    play_sound(611, 1, 64, 0x8000);
    // The pointers are kept to show that restoring refills the same buffers instead of creating
    // new ones.
    sound_buffer* a = sound_cache[0].buffer;
    sound_buffer* b = sound_cache[1].buffer;
    platform::lose_sound_buffers();
    EXPECT_TRUE(platform::sound_buffer_status(a) & platform::sound_status_lost);
    restore_sounds();
    for (sound_buffer* x : {a, b}) {
        EXPECT_EQ(platform::sound_buffer_status(x) & platform::sound_status_lost, 0u);
    }
    int32_t n = effect[610].length;
    uint8_t* p = lock_sound_buffer(a, 0, n);
    ASSERT_TRUE(p);
    // Clearing the lost flag is not enough, since a restored buffer has no defined contents, so
    // the bytes are compared with the effect's sample.
    EXPECT_EQ(std::memcmp(p, effect[610].sample, static_cast<size_t>(n)), 0);
    unlock_sound_buffer(a, p, n);
    EXPECT_EQ(play_sound(611, 1, 64, 0x8000), 1);
    EXPECT_EQ(sample_status(b), 2);

    reinitialise_sound_cache();
    for (const sound_cache_entry& c : sound_cache) {
        EXPECT_EQ(c.effect, -1);
        EXPECT_EQ(c.buffer, nullptr);
    }
}

TEST_F(sound_start, volumes_map_through_the_square_root)
{
    // The values agree with the square root of 9 * v to the nearest whole number: v = 2 gives
    // 4.24, so 4, and v = 5 gives 6.71, so 7.
    int32_t expected[] = {0, 3, 4, 5, 6, 7, 7, 8, 8, 9};
    for (int32_t v = 0; v <= 9; v++) {
        set_preferences_int("Music Volume", v);
        set_preferences_int("Speech Volume", v);
        set_preferences_int("Audio FX Volume", v);
        load_sound_preferences();
        EXPECT_EQ(sound_music_volume, expected[v]) << v;
        EXPECT_EQ(sound_speech_volume, expected[v]) << v;
        EXPECT_EQ(sound_effects_volume, expected[v]) << v;
    }
    // The master volume runs to 63 and agrees with the square root of 63 * m rounded down: 16
    // gives 31.7, so 31. Values outside 0..63 are held to the ends first.
    struct { int32_t master, mapped; } masters[] = {{63, 63}, {0, 0}, {16, 31}, {1, 7}, {200, 63}, {-4, 0}};
    for (auto m : masters) {
        set_preferences_int("Sound Master Volume", m.master);
        load_sound_preferences();
        EXPECT_EQ(sound_master_volume, m.mapped) << m.master;
    }
}

TEST_F(sound_start, volumes_default_to_full_and_the_setters_write_their_own_names)
{
    load_sound_preferences();
    EXPECT_EQ(sound_master_volume, 63);
    EXPECT_EQ(sound_music_volume, 9);
    set_sound_master_volume(40);
    int32_t v = 0;
    EXPECT_EQ(get_preferences_int("Sound Master Volume", &v), 1);
    EXPECT_EQ(v, 40);
    // One call to the master setter also writes the music preference, and sound_music_volume takes
    // the plain 40 without the square root.
    EXPECT_EQ(get_preferences_int("Sound Music Volume", &v), 1);
    EXPECT_EQ(v, 40);
    EXPECT_EQ(sound_music_volume, 40);
    set_sound_speech_volume(3);
    set_sound_effects_volume(4);
    EXPECT_EQ(get_preferences_int("Sound Speech Volume", &v), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(get_preferences_int("Sound Effects Volume", &v), 1);
    EXPECT_EQ(v, 4);
}

TEST_F(sound_start, hardware_3d_sound_stays_on_only_where_the_device_can_have_it)
{
    // Only a preference of exactly 1 asks for 3D sound, and 15 free buffers are too few for it.
    // The preference is written back as what was actually granted, so 2 also becomes 0.
    struct { int32_t asked; int32_t free_buffers; int32_t in_use; int32_t written; } cases[] = {
        {1, 32, 1, 1}, {1, 15, 0, 0}, {0, 32, 0, 0}, {2, 32, 0, 0},
    };
    for (auto c : cases) {
        set_preferences_int("Hardware 3D Sound", c.asked);
        platform::set_free_hardware_3d_buffers(c.free_buffers);
        load_sound_preferences();
        // Starting from -1 makes a preference that was never written stand out from a stored 0.
        int32_t v = -1;
        get_preferences_int("Hardware 3D Sound", &v);
        EXPECT_EQ(direct_sound_3d, c.in_use) << c.asked << " " << c.free_buffers;
        EXPECT_EQ(v, c.written) << c.asked << " " << c.free_buffers;
    }
}

TEST_F(sound_start, card_preferences_keep_the_front_end_s_values_when_absent)
{
    load_sound_card_preferences();
    EXPECT_EQ(sound_card_type, 1);
    EXPECT_EQ(sound_address, -1);
    EXPECT_EQ(sound_irq, -1);
    EXPECT_EQ(sound_dma, -1);
    set_sound_card_type(3);
    set_sound_address(0x220);
    set_sound_irq(5);
    set_sound_dma(1);
    // The variables are wiped so that the values checked next can come only from the preferences
    // the setters wrote.
    sound_card_type = sound_address = sound_irq = sound_dma = 0;
    load_sound_card_preferences();
    EXPECT_EQ(sound_card_type, 3);
    EXPECT_EQ(sound_address, 0x220);
    EXPECT_EQ(sound_irq, 5);
    EXPECT_EQ(sound_dma, 1);
}

// These calls are made without the fixture, so they need no open device. Some give -1, while
// others hand back their argument.
TEST(sound_entry_points, return_what_the_flight_code_expects)
{
    EXPECT_EQ(play_sound_effect(5), -1);
    EXPECT_EQ(play_hacked_sound_effect(5), -1);
    EXPECT_EQ(play_explosion1_sound(7), 7);
    EXPECT_EQ(play_cockpit_effect(49), 49);
    EXPECT_EQ(set_missile_locked_onto_me_rate(3), 3);
    // The rotor and engine setters share one value, which the engine getter returns: the latest
    // call wins.
    set_current_rotor_sound(601);
    EXPECT_EQ(get_current_engine_sound(), 601);
    set_current_engine_sound(593);
    EXPECT_EQ(get_current_engine_sound(), 593);
    EXPECT_EQ(get_current_callsign_sound_effect(0), 268);
    EXPECT_EQ(get_current_callsign_sound_effect(1), 164);
}
