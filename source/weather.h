// source/weather.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Weather and time of day ------------------------------------------------------------------------
// Times of day are game-clock ticks since midnight: 200 a second, 12,000 a minute, 720,000 an
// hour, 17,280,000 a day.
constexpr int32_t ticks_per_minute = 12000;
constexpr int32_t ticks_per_hour = 720000;
constexpr int32_t ticks_per_day = 17280000;

// One of the nine weather types, in the order of weather_types.
struct weather_type {
    char name[20];
    int32_t cloud_cover;            // into the visual configuration
    int32_t cloud_thickness;        // the cloud texture
    float close_fog, far_fog;
    int32_t light_tables;           // the war zone's light-table set
    int32_t terrain_colour_maps;    // the terrain colour-map set
    int32_t flag;                   // read by nothing
    int32_t cloud_base, cloud_top;  // world height units (1/256 ft)
};
constexpr int32_t weather_type_count = 9;
extern const weather_type weather_types[weather_type_count];

extern int32_t mission_time_of_day;     // the flight's start time; 12:00 until a mission sets it
extern int32_t game_start_time;         // game_clock_time when the clock was started
extern int32_t turbo_time_adjuster;     // the debug clock's offset
extern int32_t game_realtime_clock;     // the time of day now
extern int32_t map_dawn_time, map_dusk_time;
constexpr int32_t map_transition_time = 1080000;   // half a dawn or a dusk
extern int32_t map_dawn_start_time, map_dawn_end_time, map_dusk_start_time, map_dusk_end_time;
extern int32_t map_midday_time, map_midnight_time;
extern int32_t time_till_next_lighting_update;  // game_clock_time of the next light update
extern int32_t current_new_weather;
extern int32_t thunder_location;        // 1 a distant strike, 0 a near one
// While 0 (nothing sets them) the terrain colours and the cockpit picture keep the night level
// they were last given at once.
extern int32_t realtime_terrain_blending, realtime_composite_cockpit;
// The war zone's lightning colour, as last read.
extern int32_t map_lightning_colour[3];

void initialise_new_weather();              // nothing to do
void set_new_weather(int32_t weather);      // 0-8
int32_t get_new_weather();
const char* get_new_weather_name(int32_t weather);   // "" outside 0-8
// The start time: 0 the war zone's dawn, 1 its midday, 2 its dusk, 3 23:00; others change nothing.
void fudge_time_of_day(int32_t choice);
// The war zone's "metinfo.dta" (dawn hour, dusk hour, lightning red green blue, one line each);
// a missing file, line or number keeps the default (06, 18, 240 240 255).
void load_map_met_data();
// Applies the current weather and starts the clock, once per flight before its first frame.
void reset_new_weather();
void update_new_weather();      // once a frame
void met_draw_weather();        // rain or snow, once a frame
void reload_light_tables();

void initialise_realtime_clock(int32_t time_of_day);
void update_realtime_clock();
void met_update_night_level();
void met_update_lightning();
void met_update_composite_cockpit();
void update_terrain_colourmap_blending();
void do_lighting_update_now();
void do_terrain_colourmap_update_now();
void do_composite_cockpit_update_now();

// The debug clock's steps.
void forward_time(int32_t minutes);
void backward_time(int32_t minutes);

int32_t get_game_real_time_clock();
int32_t get_time_hours(int32_t t);
int32_t get_time_minutes(int32_t t);
int32_t get_time_seconds(int32_t t);
int32_t get_real_time_hours();
int32_t get_real_time_minutes();
int32_t get_real_time_seconds();

} // namespace skarn
