// tests/source/weather_test.cpp
#include "source/weather.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/fog.h"
#include "library/fx/overlay.h"
#include "library/ltrunks/ltrunks.h"
#include "library/os/file.h"
#include "library/system/timer.h"
#include "source/avionics/loadcg.h"
#include "source/calllog.h"
#include "source/visual.h"
#include "tests/support/file_tree.h"

using namespace skarn;

namespace {

// 3,600 seconds of 200 clock ticks.
constexpr int32_t hour = 720000;
// A full circle is 2 to the 32nd, so this is -60 degrees stored unsigned, 0xD5555555.
constexpr uint32_t sixty_degrees_down = static_cast<uint32_t>(-0x2AAAAAAB);

// The light worked out at time of day t, the update due.
void light_at(int32_t t)
{
    game_clock_time = 100000;
    // Despite its name this is a point on the game clock, not a time remaining. At 0, with the
    // clock at 100000, the update is overdue and so runs at once.
    time_till_next_lighting_update = 0;
    game_realtime_clock = t;
    met_update_night_level();
}

// The generated island zone, with its met file read.
struct generated_zone : testing::Test {
    void SetUp() override
    {
        // The path and the zone directory have to be in place before load_map_met_data, which
        // finds the met file through them.
        register_read_only_path(SKARN_TEST_DATA);
        std::strcpy(game_visual_init.war_zone_directory, "island.WZ\\");
        visual_initialisation = &game_visual_init;
        create_lighting_trunks();
        load_map_met_data();
        game_clock_time = 0;
    }
    void TearDown() override { visual_initialisation = nullptr; }
};

} // namespace

// ---- The light ------------------------------------------------------------------------------------

TEST_F(generated_zone, a_flight_at_noon_starts_in_full_day_with_the_light_high_and_just_past_south)
{
    mission_time_of_day = 12 * hour;
    set_new_weather(0);
    reset_new_weather();
    // The clock starts one second past the mission time. At exactly midday the light's direction
    // would not be worked out at all, so this second is what gives the small heading above 0
    // checked below.
    EXPECT_EQ(game_realtime_clock, 12 * hour + 200);
    EXPECT_EQ(game_visual_config.light_level, 0);
    EXPECT_EQ(game_visual_config.light_pitch, sixty_degrees_down);
    EXPECT_GT(game_visual_config.light_heading, 0u);
    EXPECT_LT(game_visual_config.light_heading, 0x100000u);
    EXPECT_EQ(time_till_next_lighting_update, 4000);
}

TEST(light, night_level_and_direction_by_the_time_of_day)
{
    struct row {
        int32_t t;
        int32_t level;
        uint32_t heading, pitch;
    };
    // The rows hold for dawn at 06:00 and dusk at 18:00, each a change of three hours centred on
    // its time. 05:15 is 45 minutes into the dawn that starts at 04:30, so 3/4 of 2 to the 31st
    // remains. 23:00 is one hour from midnight out of the 4.5 since dusk ended: 26.67 degrees.
    const row rows[] = {
        {5 * hour + hour / 4, 1610612736, 0, 0},            // 05:15, three quarters dark
        {23 * hour, 0x7FFFFFFF, 318145725, sixty_degrees_down},   // 120 degrees x 1 / 4.5
        {2 * hour, 0x7FFFFFFF, 0, 0},
        {13 * hour, 0, 0, 0},
        {19 * hour, 0, 0, 0},                               // late dusk
    };
    for (const row& r : rows) {
        game_visual_config.light_heading = 0x11111111;
        light_at(r.t);
        // The level of 0 in this row is not the expected value; the row is checked here and skips
        // the checks below.
        if (r.t == 19 * hour) {
            // 2 h 30 min into the 3 h dusk: five sixths dark.
            EXPECT_NEAR(game_visual_config.light_level, 1789569706, 1);
            continue;
        }
        if (r.level)
            EXPECT_NEAR(game_visual_config.light_level, r.level, 1) << r.t;
        else
            EXPECT_EQ(game_visual_config.light_level, 0) << r.t;
        // A heading of 0 in a row means that the direction is not checked for that time.
        if (r.heading) {
            EXPECT_EQ(game_visual_config.light_heading, r.heading) << r.t;
            EXPECT_EQ(game_visual_config.light_pitch, r.pitch) << r.t;
        }
        EXPECT_EQ(time_till_next_lighting_update, game_clock_time + 4000) << r.t;
    }
    // Before dawn the light swings the other way (a negative heading, stored unsigned).
    light_at(2 * hour);
    EXPECT_GT(game_visual_config.light_heading, 0x80000000u);
}

TEST(light, stands_still_and_is_due_again_at_midday_midnight_dawn_start_and_dusk_end)
{
    for (int32_t t : {12 * hour, 0, 4 * hour + hour / 2, 19 * hour + hour / 2}) {
        // Both angles get marker values, so a write of any other value shows. The next update
        // time, set to 0 by light_at, must come back as the present clock, which makes the
        // following call work the light out again instead of waiting 4,000 ticks.
        game_visual_config.light_heading = 0x12345678;
        game_visual_config.light_pitch = 0x9ABCDEF0;
        light_at(t);
        EXPECT_EQ(game_visual_config.light_heading, 0x12345678u) << t;
        EXPECT_EQ(game_visual_config.light_pitch, 0x9ABCDEF0u) << t;
        EXPECT_EQ(time_till_next_lighting_update, game_clock_time) << t;
    }
    // Not yet due: nothing changes.
    light_at(13 * hour);
    // The call at 13:00 put the next update 4,000 ticks ahead. The game clock has not moved, so
    // the level stays at day although 23:00 would be fully dark.
    game_realtime_clock = 23 * hour;
    met_update_night_level();
    EXPECT_EQ(game_visual_config.light_level, 0);
}

TEST_F(generated_zone, the_debug_clock_steps_by_minutes_and_wraps_at_midnight_either_way)
{
    mission_time_of_day = 0;
    reset_new_weather();
    struct step {
        int32_t minutes;    // negative: back
        int32_t h, m;
    };
    // The steps build on one another: 00:00 back 1 is 23:59, on 5 is 00:04, back 5 is 23:59 again.
    // Whole days, 1,440 minutes back or three times that forward, leave the time as it was.
    const step steps[] = {{-1, 23, 59}, {5, 0, 4}, {-5, 23, 59}, {-1440, 23, 59}, {61, 1, 0}, {1440 * 3, 1, 0}};
    for (const step& s : steps) {
        if (s.minutes < 0)
            backward_time(-s.minutes);
        else
            forward_time(s.minutes);
        EXPECT_EQ(get_real_time_hours(), s.h) << s.minutes;
        EXPECT_EQ(get_real_time_minutes(), s.m) << s.minutes;
        EXPECT_EQ(get_real_time_seconds(), 0) << s.minutes;
    }
    // The step recomputes the light at once: 01:00 is night.
    EXPECT_EQ(game_visual_config.light_level, 0x7FFFFFFF);
    // The clock runs on game time.
    game_clock_time = 200 * 90;
    // 90 seconds of game time have passed since the clock stood at 01:00, which gives 01:01:30.
    update_realtime_clock();
    EXPECT_EQ(get_real_time_minutes(), 1);
    EXPECT_EQ(get_real_time_seconds(), 30);
}

// ---- The met file ---------------------------------------------------------------------------------

TEST(met_file, gives_dawn_dusk_and_lightning_with_defaults_for_what_is_missing)
{
    struct row {
        const char* contents;   // nullptr: no file
        int32_t dawn, dusk, r, g, b;
    };
    // The contents are dawn hour, dusk hour and the flash colour, a line each, and a bad value
    // falls back by itself. An unreadable dawn gives 6 while the 19 after it still counts, and a
    // red of 300 becomes 240 while the two 20s stay.
    const row rows[] = {
        {nullptr, 6, 18, 240, 240, 255},
        {"5\n20\n255 255 200\n", 5, 20, 255, 255, 200},
        {"7\n", 7, 18, 240, 240, 255},                  // cut short
        {"x\n19\n1 2\n", 6, 19, 1, 2, 255},             // a line and a number lacking
        {"99\n-3\n300 20 20\n", 6, 18, 240, 20, 20},    // out of range
    };
    for (const row& r : rows) {
        file_tree tree;
        tree.folder("zone.WZ");
        if (r.contents)
            tree.write("zone.WZ/metinfo.dta", r.contents);
        register_read_only_path(tree.root.c_str());
        std::strcpy(game_visual_init.war_zone_directory, "zone.WZ\\");
        load_map_met_data();
        const char* name = r.contents ? r.contents : "(none)";
        EXPECT_EQ(map_dawn_time, r.dawn * hour) << name;
        EXPECT_EQ(map_dusk_time, r.dusk * hour) << name;
        // 1,080,000 ticks are an hour and a half. Midday is the mean of dawn and dusk and not a
        // fixed noon: 5 and 20 give 12:30.
        EXPECT_EQ(map_dawn_start_time, r.dawn * hour - 1080000) << name;
        EXPECT_EQ(map_dusk_end_time, r.dusk * hour + 1080000) << name;
        EXPECT_EQ(map_midday_time, (r.dawn + r.dusk) * hour / 2) << name;
        EXPECT_EQ(flash_r, r.r) << name;
        EXPECT_EQ(flash_g, r.g) << name;
        EXPECT_EQ(flash_b, r.b) << name;
    }
}

TEST(time_of_day, fudged_to_dawn_midday_dusk_or_eleven_at_night)
{
    file_tree tree;
    tree.write("zone.WZ/metinfo.dta", "5\n20\n255 255 200\n");
    register_read_only_path(tree.root.c_str());
    std::strcpy(game_visual_init.war_zone_directory, "zone.WZ\\");
    load_map_met_data();
    const int32_t expected[] = {5 * hour, 12 * hour + hour / 2, 20 * hour, 23 * hour};
    for (int32_t choice = 0; choice < 4; choice++) {
        fudge_time_of_day(choice);
        EXPECT_EQ(mission_time_of_day, expected[choice]) << choice;
    }
    mission_time_of_day = 1234;
    // A choice outside 0 to 3 leaves the mission time as it was.
    fudge_time_of_day(4);
    fudge_time_of_day(-1);
    EXPECT_EQ(mission_time_of_day, 1234);
}

// ---- The weather ----------------------------------------------------------------------------------

TEST_F(generated_zone, each_weather_gives_its_name_clouds_and_fog)
{
    struct row {
        const char* name;
        int32_t cover, base, top;
        float close_fog, far_fog;
    };
    const row rows[weather_type_count] = {
        {"Clear", 0, 7680000, 7936000, 0.7f, 1.0f},
        {"Light cloud", 0, 6400000, 6912000, 0.7f, 1.0f},
        {"Patchy cloud", 0, 5120000, 5632000, 0.6f, 1.0f},
        {"Broken cloud", 2, 3840000, 6400000, 0.5f, 0.8f},
        {"Rain", 2, 2560000, 7680000, 0.3f, 0.8f},
        {"Snow", 2, 2560000, 7680000, 0.3f, 0.8f},
        {"Heavy rain", 3, 2048000, 8960000, 0.2f, 0.5f},
        {"Blizzard", 3, 2048000, 8960000, 0.2f, 0.5f},
        {"Storm", 3, 1536000, 10240000, 0.1f, 0.3f},
    };
    for (int32_t w = 0; w < weather_type_count; w++) {
        set_new_weather(w);
        EXPECT_EQ(get_new_weather(), w);
        EXPECT_STREQ(get_new_weather_name(w), rows[w].name);
        // The log is cleared between the two calls, so its first entries come from
        // reset_new_weather, and their order is checked too.
        clear_call_log();
        reset_new_weather();
        EXPECT_EQ(game_visual_config.cloud_cover, rows[w].cover) << w;
        EXPECT_EQ(game_visual_config.cloud_base, rows[w].base) << w;
        EXPECT_EQ(game_visual_config.cloud_top, rows[w].top) << w;
        EXPECT_EQ(close_fog_level, rows[w].close_fog) << w;
        EXPECT_EQ(far_fog_level, rows[w].far_fog) << w;
        // The cockpit mix is made at once, what lies over it drawn again, and it is set up again.
        ASSERT_GE(call_log_count(), 2);
        EXPECT_STREQ(call_log_entry(0), "redraw_all_switches");
        EXPECT_STREQ(call_log_entry(1), "UpdateAHorizonColour");
        EXPECT_EQ(CompositeDone(), 1);
    }
    EXPECT_STREQ(get_new_weather_name(9), "");
    EXPECT_STREQ(get_new_weather_name(-1), "");
}

TEST(weather, lightning_strikes_only_in_a_storm_with_its_thunder_delayed)
{
    std::set<std::string> allowed;
    for (int32_t k = 0; k < 5; k++) {
        // The two sounds have separate delays: 650 waits 200 to 600 ticks in steps of 100, and 649
        // waits 20 to 180 in steps of 40.
        allowed.insert("play_delayed_sound_effect " + std::to_string(650) + " " + std::to_string(200 + 100 * k) + " 0 0");
        allowed.insert("play_delayed_sound_effect " + std::to_string(649) + " " + std::to_string(20 + 40 * k) + " 0 0");
    }
    for (int32_t w = 0; w < weather_type_count; w++) {
        set_new_weather(w);
        // Both generators are seeded alike for each weather, so the number of flashes is
        // repeatable.
        seed_vorparand(7);
        std::srand(7);
        clear_call_log();
        int32_t flashes = 0;
        std::set<std::string> seen;
        for (int32_t frame = 0; frame < 3000; frame++) {
            // -1 marks a frame without a strike; a flash shows by met_update_lightning writing a
            // place over it.
            lightning_where = -1;
            met_update_lightning();
            if (lightning_where != -1) {
                flashes++;
                EXPECT_EQ(lightning_where, thunder_location);
            }
        }
        for (int32_t i = 0; i < call_log_count(); i++) {
            std::string e = call_log_entry(i);
            if (e.rfind("play_delayed_sound_effect", 0) == 0) {
                EXPECT_TRUE(allowed.count(e)) << e;
                // 29 characters take in the call's name and the three-digit effect number but not
                // the delay, so the set ends with one entry for each sound.
                seen.insert(e.substr(0, 29));
            }
        }
        if (w != 8) {
            EXPECT_EQ(flashes, 0) << w;
            EXPECT_TRUE(seen.empty()) << w;
        } else {
            EXPECT_GT(flashes, 10);
            EXPECT_LT(flashes, 60);
            EXPECT_EQ(seen.size(), 2u);     // near and distant strikes both
        }
    }
}

TEST_F(generated_zone, rain_and_snow_fall_at_their_strengths)
{
    visual_configuration.flags |= visual_weather;
    const int32_t step[weather_type_count] = {0, 0, 0, 0, 3, 3, 20, 20, 20};
    for (int32_t w = 0; w < weather_type_count; w++) {
        set_new_weather(w);
        // spin moves on as the weather is drawn, so its gain from 100 measures the strength: none
        // for types 0 to 3, 3 for rain and snow, 20 for the heavy kinds and the storm.
        spin = 100;
        met_draw_weather();
        EXPECT_EQ(spin, 100 + step[w]) << w;
    }
}
