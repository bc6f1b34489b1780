// source/weather.cpp
#include "source/weather.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/clouds.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/terrcol.h"
#include "library/fx/overlay.h"
#include "library/graphics/screen.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/gameloop.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/sound.h"
#include "source/visual.h"

namespace skarn {

// Keeps the time of day and turns it, with the chosen row of the weather table, into light, fog,
// clouds, terrain colours and the cockpit picture. load_map_met_data sets the dawn and dusk times,
// reset_new_weather then applies a whole row at flight start, and update_new_weather carries the
// flight on from frame to frame. The clock must move first: the night level is worked out from
// game_realtime_clock and stored in game_visual_config.light_level, which both the terrain blend
// and the cockpit mix read. Those two work in rounds, each mixing for the night level that held
// when the round was set up.
static const char source[] = "\\source\\weather";

// The row number is the weather's identity: met_update_lightning and met_draw_weather test the
// same numbers, so a row that moves here has to move there too.
const weather_type weather_types[weather_type_count] = {
    {"Clear", 0, 0, 0.7f, 1.0f, 0, 1, 1, 7680000, 7936000},
    {"Light cloud", 0, 1, 0.7f, 1.0f, 0, 2, 1, 6400000, 6912000},
    {"Patchy cloud", 0, 2, 0.6f, 1.0f, 0, 3, 1, 5120000, 5632000},
    {"Broken cloud", 2, 3, 0.5f, 0.8f, 1, 4, 0, 3840000, 6400000},
    {"Rain", 2, 4, 0.3f, 0.8f, 2, 5, 0, 2560000, 7680000},
    {"Snow", 2, 4, 0.3f, 0.8f, 2, 5, 0, 2560000, 7680000},
    {"Heavy rain", 3, 4, 0.2f, 0.5f, 2, 5, 0, 2048000, 8960000},
    {"Blizzard", 3, 4, 0.2f, 0.5f, 2, 5, 0, 2048000, 8960000},
    {"Storm", 3, 4, 0.1f, 0.3f, 2, 5, 0, 1536000, 10240000},
};

constexpr int32_t default_dawn_hour = 6, default_dusk_hour = 18;
constexpr int32_t default_lightning_colour[3] = {240, 240, 255};
constexpr int32_t lighting_update_interval = 4000;      // 20 s of game time
constexpr int32_t light_swing = 0x55555555;             // 120 degrees
constexpr int32_t right_angle = 0x40000000;             // 90 degrees
constexpr int32_t highest_elevation = 0x2AAAAAAB;       // 60 degrees
// The largest int32_t, a hair under 1 as a Q31 fraction; 1 itself, 2 to the power 31, would not
// fit.
constexpr int32_t full_night = 0x7FFFFFFF;

int32_t mission_time_of_day = 8640000;
int32_t game_start_time;
int32_t turbo_time_adjuster;
int32_t game_realtime_clock;
int32_t map_dawn_time = default_dawn_hour * ticks_per_hour;
int32_t map_dusk_time = default_dusk_hour * ticks_per_hour;
// These are worked out from the two times above, so they must stay below them. With the default
// hours dawn runs from 04:30 to 07:30, dusk from 16:30 to 19:30, and midday is 12:00.
int32_t map_dawn_start_time = map_dawn_time - map_transition_time;
int32_t map_dawn_end_time = map_dawn_time + map_transition_time;
int32_t map_dusk_start_time = map_dusk_time - map_transition_time;
int32_t map_dusk_end_time = map_dusk_time + map_transition_time;
int32_t map_midday_time = (map_dawn_time + map_dusk_time) / 2;
int32_t map_midnight_time;
int32_t time_till_next_lighting_update;
int32_t current_new_weather;
int32_t thunder_location;
int32_t realtime_terrain_blending, realtime_composite_cockpit;
int32_t map_lightning_colour[3] = {240, 240, 255};

// The current row; an index outside 0-8 uses the clear sky rather than reading past the table.
static const weather_type& current_weather()
{
    bool known = current_new_weather >= 0 && current_new_weather < weather_type_count;
    return weather_types[known ? current_new_weather : 0];
}

void initialise_new_weather() {}

// Only the number changes here. Lightning, rain and snow follow it at once, but clouds, fog, light
// tables and terrain maps wait for reset_new_weather.
void set_new_weather(int32_t weather) { current_new_weather = weather; }
int32_t get_new_weather() { return current_new_weather; }

const char* get_new_weather_name(int32_t weather)
{
    return weather >= 0 && weather < weather_type_count ? weather_types[weather].name : "";
}

// Choices 0 to 2 take the map's times as they stand, so load_map_met_data has to run first for
// them to be the war zone's own. A running clock moves as well, since update_realtime_clock adds
// mission_time_of_day afresh each time.
void fudge_time_of_day(int32_t choice)
{
    switch (choice) {
    case 0: mission_time_of_day = map_dawn_time; break;
    case 1: mission_time_of_day = map_midday_time; break;
    case 2: mission_time_of_day = map_dusk_time; break;
    case 3: mission_time_of_day = 23 * ticks_per_hour; break;
    default: break;
    }
}

// ---- The met file -------------------------------------------------------------------------------

// Up to count whole numbers from one line; each one missing, malformed or outside lo..hi keeps
// what values[] held.
static void read_line_numbers(const char* line, int32_t* values, int32_t count, long lo, long hi)
{
    const char* p = line;
    for (int32_t i = 0; i < count; i++) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no number, and the rest of the line is then given
        // up too. A number out of range is merely skipped: "300 20 10" read for the colour gives
        // 240 20 10.
        if (end == p)
            return;
        if (v >= lo && v <= hi)
            values[i] = static_cast<int32_t>(v);
        p = end;
    }
}

void load_map_met_data()
{
    // Starting from the defaults, not from the present times, keeps one war zone's values from
    // carrying over into the next.
    int32_t dawn_hour = default_dawn_hour, dusk_hour = default_dusk_hour;
    int32_t colour[3] = {default_lightning_colour[0], default_lightning_colour[1], default_lightning_colour[2]};
    char path[160];
    // The precision stops the read at the end of the directory array, even if no terminator is
    // there. The name follows directly, so the directory must bring its own separator.
    std::snprintf(path, sizeof path, "%.*smetinfo.dta", static_cast<int>(sizeof game_visual_init.war_zone_directory),
                  game_visual_init.war_zone_directory);
    if (file_exists(path)) {
        file_handle* file = open_file_verbose(path, 1, 2, source, __LINE__);
        if (file) {
            char line[128];
            // A value is known only by its line's position, so a blank line uses up its turn and
            // leaves that value at its default.
            if (std::fgets(line, sizeof line, file->stream))
                read_line_numbers(line, &dawn_hour, 1, 0, 24);
            if (std::fgets(line, sizeof line, file->stream))
                read_line_numbers(line, &dusk_hour, 1, 0, 24);
            if (std::fgets(line, sizeof line, file->stream))
                read_line_numbers(line, colour, 3, 0, 255);
            close_file(file);
        }
    }
    map_dawn_time = dawn_hour * ticks_per_hour;
    map_dusk_time = dusk_hour * ticks_per_hour;
    for (int i = 0; i < 3; i++)
        map_lightning_colour[i] = colour[i];
    set_lightning_colours(colour[0], colour[1], colour[2]);
    map_dawn_start_time = map_dawn_time - map_transition_time;
    map_dawn_end_time = map_dawn_time + map_transition_time;
    map_dusk_start_time = map_dusk_time - map_transition_time;
    map_dusk_end_time = map_dusk_time + map_transition_time;
    map_midday_time = (map_dawn_time + map_dusk_time) / 2;
    map_midnight_time = 0;
}

// ---- The clock ------------------------------------------------------------------------------------

void initialise_realtime_clock(int32_t time_of_day)
{
    // This value lasts only until the next update_realtime_clock, which counts from
    // mission_time_of_day, the value reset_new_weather passes in. The extra second also takes a
    // start at exactly midday off the one tick at which met_update_night_level sets no light
    // direction.
    game_realtime_clock = time_of_day + 200;
    turbo_time_adjuster = 0;
    game_start_time = game_clock_time;
}

// The time of day always lies in 0 .. one tick before midnight, the debug clock stepped back past
// the start day's midnight included.
void update_realtime_clock()
{
    // Summed in 64 bits, as the four terms together could pass the range of int32_t. The remainder
    // keeps the sign of the sum, hence the added day: a sum of -12000 becomes 17268000, which is
    // 23:59.
    int64_t t = int64_t{game_clock_time} - game_start_time + mission_time_of_day + turbo_time_adjuster;
    t %= ticks_per_day;
    if (t < 0)
        t += ticks_per_day;
    game_realtime_clock = static_cast<int32_t>(t);
}

int32_t get_game_real_time_clock() { return game_realtime_clock; }
// The three parts split one tick count: 8652200 gives 12 hours, leaves 12200 for 1 minute, and the
// last 200 ticks are 1 second.
int32_t get_time_hours(int32_t t) { return t / ticks_per_hour; }
int32_t get_time_minutes(int32_t t) { return t % ticks_per_hour / ticks_per_minute; }
int32_t get_time_seconds(int32_t t) { return t % ticks_per_hour % ticks_per_minute / 200; }
int32_t get_real_time_hours() { return get_time_hours(game_realtime_clock); }
int32_t get_real_time_minutes() { return get_time_minutes(game_realtime_clock); }
int32_t get_real_time_seconds() { return get_time_seconds(game_realtime_clock); }

// ---- The light ------------------------------------------------------------------------------------

// part / whole as a Q31 fraction, rounding towards zero (0 when whole is not positive).
static int32_t q31_fraction(int64_t part, int64_t whole)
{
    if (whole <= 0)
        return 0;
    // The product needs 64 bits. When part equals whole the result is 2 to the power 31, one more
    // than int32_t holds, so it is cut to full_night; half of whole gives 0x40000000.
    int64_t f = part * (int64_t{1} << 31) / whole;
    return f > full_night ? full_night : f < -full_night ? -full_night : static_cast<int32_t>(f);
}

// Works at most once per lighting_update_interval of the game clock. It sets the night level from
// the dawn and dusk windows, then the light's direction from how far the time lies between
// midnight, dawn start, midday and dusk end.
void met_update_night_level()
{
    if (game_clock_time < time_till_next_lighting_update)
        return;
    time_till_next_lighting_update = game_clock_time + lighting_update_interval;
    const int64_t t = game_realtime_clock;
    int32_t level = 0;
    // The level falls from full night to 0 across the dawn window and climbs back across the dusk
    // window. With the default hours 06:00 gives 1080000 / 2160000, half night. The four tests run
    // in order and a later match wins, which settles the level when the hours put dawn and dusk so
    // close that their windows overlap.
    if (t > map_dawn_start_time && t < map_dawn_end_time)
        level = q31_fraction(map_dawn_end_time - t, 2 * int64_t{map_transition_time});
    if (t > map_dusk_start_time && t < map_dusk_end_time)
        level = q31_fraction(t - map_dusk_start_time, 2 * int64_t{map_transition_time});
    if (t <= map_dawn_start_time || t >= map_dusk_end_time)
        level = full_night;
    if (t >= map_dawn_end_time && t <= map_dusk_start_time)
        level = 0;
    // Stored before the direction is worked out, so the level is up to date even on the ticks
    // where the direction is left alone.
    game_visual_config.light_level = level;

    // f is 0 at midnight and midday and nears 1 at dawn start and dusk end. The heading thus runs
    // from -120 degrees at dawn start through 0 at midday to +120 at dusk end, then back through 0
    // at midnight to -120, without a jump.
    int32_t f = 0, swing = 0;
    if (t > map_dusk_end_time && t < ticks_per_day) {
        f = q31_fraction(ticks_per_day - t, int64_t{ticks_per_day} - map_dusk_end_time);
        swing = light_swing;
    } else if (t > 0 && t < map_dawn_start_time) {
        f = q31_fraction(t, map_dawn_start_time);
        swing = -light_swing;
    } else if (t > map_dawn_start_time && t < map_midday_time) {
        f = q31_fraction(map_midday_time - t, int64_t{map_midday_time} - map_dawn_start_time);
        swing = -light_swing;
    } else if (t > map_midday_time && t < map_dusk_end_time) {
        f = q31_fraction(t - map_midday_time, int64_t{map_dusk_end_time} - map_midday_time);
        swing = light_swing;
    } else {
        // Midnight, dawn start, midday and dusk end: the light stays and is tried again next frame.
        time_till_next_lighting_update = game_clock_time;
        return;
    }
    int32_t heading = q31_mul(swing, f);
    // The light stands highest where f is 0. With the default hours 09:00 gives f = 0.4, so
    // heading -48 and elevation 54 degrees; at 10:00 the elevation would be 66 and is held at 60.
    int32_t elevation = right_angle - q31_mul(right_angle, f);
    if (elevation < 0)
        elevation = 0;
    if (elevation > highest_elevation)
        elevation = highest_elevation;
    game_visual_config.light_heading = static_cast<binary_angle>(heading);
    // The pitch is the elevation negated, so it lies between 0 and -60 degrees.
    game_visual_config.light_pitch = static_cast<binary_angle>(-elevation);
}

void do_lighting_update_now()
{
    // Making the update due now gets it past the interval test, which would otherwise return
    // early.
    time_till_next_lighting_update = game_clock_time;
    met_update_night_level();
}

// ---- Terrain colours and the cockpit picture --------------------------------------------------------

static double night_fraction() { return game_visual_config.light_level / 2147483648.0; }

// Runs a whole blend in one call, for a start or a jump in time. The second setup opens a fresh
// round, so that update_terrain_colourmap_blending has one to step through.
void do_terrain_colourmap_update_now()
{
    setup_terrain_colourblend(night_fraction());
    do_terrain_colourblend();
    install_blended_terrain_colourmap();
    setup_terrain_colourblend(night_fraction());
}

void update_terrain_colourmap_blending()
{
    if (!realtime_terrain_blending)
        return;
    // One step per call spreads the work over frames. The finished map is installed before the
    // next round is set up with the night level of that moment.
    do_next_terrain_blend();
    if (is_terrain_blend_done()) {
        install_blended_terrain_colourmap();
        setup_terrain_colourblend(night_fraction());
    }
}

// The day picture's share of the mix, 1 to 100.
static float cockpit_day_share()
{
    // Half night gives 50 and a day share of 50. Full night comes to just under 100 and truncates
    // to 99, so the day picture keeps a share of 1.
    int32_t night = static_cast<int32_t>(night_fraction() * 100.0);
    night = night < 0 ? 0 : night > 99 ? 99 : night;
    return static_cast<float>(100 - night);
}

// The finished mix into the panorama, with the switches, lights and attitude indicator redrawn.
static void install_composite_cockpit()
{
    // The copy is one flat block of two bytes a pixel, so it needs both buffers, a panorama no
    // smaller than the picture, and a modulo of 0. If a test fails the panorama keeps its pixels,
    // and the redrawing below still happens.
    if (composite_cockpit && pilots_panoramic_cockpit && pilots_panoramic_cockpit->pixels && cockpit_bitmap_w > 0 &&
        cockpit_bitmap_h > 0 && pilots_panoramic_cockpit->width >= cockpit_bitmap_w &&
        pilots_panoramic_cockpit->height >= cockpit_bitmap_h && pilots_panoramic_cockpit->modulo == 0)
        std::memcpy(pilots_panoramic_cockpit->pixels, composite_cockpit,
                    static_cast<size_t>(cockpit_bitmap_w) * static_cast<size_t>(cockpit_bitmap_h) * 2);
    // The copy has painted over these, so they must be drawn after it.
    redraw_all_switches();
    restore_all_lights(aoa_indexer_brightness_value);
    UpdateAHorizonColour();
}

void do_composite_cockpit_update_now()
{
    float share = cockpit_day_share();
    SetupComposite(day_cockpit, night_cockpit, composite_cockpit, share, cockpit_bitmap_w, cockpit_bitmap_h);
    FinishComposite();
    CreateLightsComposite();
    install_composite_cockpit();
    // Opens the next round, which met_update_composite_cockpit carries on scan by scan.
    SetupComposite(day_cockpit, night_cockpit, composite_cockpit, share, cockpit_bitmap_w, cockpit_bitmap_h);
}

void met_update_composite_cockpit()
{
    if (!realtime_composite_cockpit)
        return;
    if (!CompositeDone()) {
        // The scans per frame grow with accelerated_time, so that the mix keeps pace with faster
        // game time. A mix finished here is installed on the next call.
        for (int32_t i = 0; i < 2 * accelerated_time; i++)
            NextCompositeScan();
        return;
    }
    float share = cockpit_day_share();
    CreateLightsComposite();
    install_composite_cockpit();
    SetupComposite(day_cockpit, night_cockpit, composite_cockpit, share, cockpit_bitmap_w, cockpit_bitmap_h);
}

// ---- Lightning and precipitation ------------------------------------------------------------------

void met_update_lightning()
{
    if (current_new_weather != 8)
        return;
    // Drawn once per call, so the number of strikes depends on the frame rate.
    if (vorparand() <= 0.99)
        return;
    // Four of the ten remainders make a distant strike. Its sound gets a delay of 200 to 600, a
    // near one 20 to 180, so distant thunder comes later after the flash.
    if (std::rand() % 10 < 4) {
        thunder_location = 1;
        play_delayed_sound_effect(650, 200 + 100 * (std::rand() % 5), 0, 0);
    } else {
        thunder_location = 0;
        play_delayed_sound_effect(649, 20 + 40 * (std::rand() % 5), 0, 0);
    }
    do_metfx_lightning_flash(thunder_location);
}

// Rows without rain or snow draw nothing. The heavy rows and the storm pass 20 where plain rain
// and snow pass 3.
void met_draw_weather()
{
    switch (current_new_weather) {
    case 4: draw_rain_fx(3); break;
    case 5: draw_snow_fx(3); break;
    case 6:
    case 8: draw_rain_fx(20); break;
    case 7: draw_snow_fx(20); break;
    default: break;
    }
}

// ---- The flight's weather ---------------------------------------------------------------------------

void reset_new_weather()
{
    // The clock comes first because the lighting reads it. The cockpit and terrain updates come
    // last because they need the new night level, and the terrain blend the colour maps loaded
    // just before.
    initialise_realtime_clock(mission_time_of_day);
    do_lighting_update_now();
    met_update_night_level();
    const weather_type& w = current_weather();
    game_visual_config.cloud_cover = w.cloud_cover;
    set_metfx_cloud(w.cloud_thickness);
    set_metfx_fog(w.close_fog, w.far_fog);
    load_warzone_light_tables(w.light_tables);
    load_terrain_colourmaps(w.terrain_colour_maps);
    game_visual_config.cloud_base = w.cloud_base;
    game_visual_config.cloud_top = w.cloud_top;
    do_composite_cockpit_update_now();
    do_terrain_colourmap_update_now();
}

// Sets the light again after loading the tables, without touching the clock, the clouds or the
// fog.
void reload_light_tables()
{
    load_warzone_light_tables(current_weather().light_tables);
    do_lighting_update_now();
}

void update_new_weather()
{
    update_realtime_clock();
    met_update_night_level();
    met_update_lightning();
    met_update_composite_cockpit();
    update_terrain_colourmap_blending();
    if (!debug_clock)
        return;
    // The tests are independent: button 2 with both keys moves the clock 6 minutes in one frame,
    // and button 1 takes the same steps back.
    if (dinput_getmousebutton2()) {
        if (check_key(42))
            forward_time(1);
        if (check_key(29))
            forward_time(5);
    }
    if (dinput_getmousebutton1()) {
        if (check_key(42))
            backward_time(1);
        if (check_key(29))
            backward_time(5);
    }
}

// The offset stays within a day either way, so that long steps cannot overflow it.
static void step_time(int64_t ticks)
{
    // Dropping whole days leaves the time of day unchanged, as update_realtime_clock does the
    // same: 17279000 + 12000 becomes 11000.
    int64_t adjusted = (int64_t{turbo_time_adjuster} + ticks) % ticks_per_day;
    turbo_time_adjuster = static_cast<int32_t>(adjusted);
    update_realtime_clock();
    // A step moves the time of day but not game_clock_time, on which the lighting interval is
    // counted, so the light has to be forced or it could lag behind.
    do_lighting_update_now();
    do_terrain_colourmap_update_now();
}

void forward_time(int32_t minutes) { step_time(int64_t{ticks_per_minute} * minutes); }
void backward_time(int32_t minutes) { step_time(-int64_t{ticks_per_minute} * minutes); }

} // namespace skarn
