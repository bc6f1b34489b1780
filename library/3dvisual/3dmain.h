// library/3dvisual/3dmain.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/trig.h"

namespace skarn {

struct object_3d_instance;

// ---- The records through which the game steers the engine ------------------------------------

// Bits of visual_initialisation_record::flags.
enum : uint8_t {
    visual_init_palette = 1 << 0,       // set up the 3D palette
    visual_init_full_world = 1 << 1,    // textures, terrain, features, shapes, ground objects, stars
    visual_init_shapes = 1 << 2,        // with bit 1 clear: reload only shapes and ground objects
};

// The engine keeps only a pointer to the game's record, which lives for the whole run.
struct visual_initialisation_record {
    uint8_t flags;
    uint8_t unused[3];
    char data_directory[100];           // shapes and object textures, with a trailing backslash
    char war_zone_directory[100];       // the current war zone's files, with a trailing backslash
    uint8_t** dynamic_sector_lists;     // 64 x 64 per-sector ground-object blocks, index sx x 64 + sy
};

// Bits of visual_configuration_record::flags.
enum : uint16_t {
    visual_yield = 1 << 0,              // yield to the other logical threads once a frame
    visual_ground_in_clouds = 1 << 1,   // display views leave the ground out in or above clouds
    visual_own_object = 1 << 2,
    visual_shadows = 1 << 3,
    visual_specular = 1 << 4,
    visual_smoke = 1 << 5,
    visual_wakes = 1 << 6,
    visual_splashes = 1 << 7,
    visual_weather = 1 << 8,
    visual_lens_flare = 1 << 9,
    visual_reduced = 1 << 10,
    visual_night_vision = 1 << 11,
    visual_missile_trails = 1 << 12,
    visual_vapour_trails = 1 << 13,
    visual_afterburner = 1 << 14,
    visual_clouds = 1 << 15,
};
// The bits a reduced configuration keeps.
constexpr uint16_t visual_reduced_mask = 0x1c07;

// Bits of visual_configuration_record::more_flags.
enum : uint16_t {
    visual_pilot_eye = 1 << 0,          // the eye is the pilot's own
    visual_no_blinding = 1 << 1,
    visual_game_bit = 1 << 2,           // the game's; the engine does not read it
};

struct visual_configuration_record {
    int32_t visual_range;               // sectors
    int32_t near_depth_limit;           // objects at or behind this eye depth are not considered
    int32_t far_depth_limit;            // nor those at or beyond this one
    binary_angle light_heading;         // direction in which the primary light travels
    binary_angle light_pitch;           // negative is downwards
    int32_t light_level;                // Q31 darkness, recomputed every frame
    int32_t cloud_base;                 // world units
    int32_t cloud_top;
    int32_t terrain_detail;             // 1..3, for the game
    int32_t object_textures;            // 3 on, 2 off, for the game
    int32_t cloud_cover;                // nonzero: no shadows, no lens flare in or below the layer
    int32_t smoke_mode;                 // 2: no smoke
    object_3d_instance* own_object;
    uint16_t flags;                     // the two flag sets read together as one 32-bit word,
    uint16_t more_flags;                // flags in its low half
};
static_assert(offsetof(visual_configuration_record, own_object) == 48);
static_assert(offsetof(visual_configuration_record, more_flags) ==
              offsetof(visual_configuration_record, flags) + 2);

extern const visual_configuration_record default_visual_config;
extern visual_configuration_record visual_configuration;    // the installed copy
extern visual_initialisation_record* visual_initialisation;

// ---- Engine state ---------------------------------------------------------------------------

extern int32_t visual_clock_time;       // 1/200 s since initialise_3d_visual
extern int32_t visual_clock_ticks;      // added by the last update
extern int32_t visual_delta_time;       // Q31 seconds of the last update
extern int32_t frame_counter;           // frames drawn since initialisation
extern int32_t vp_first;                // while set, the next frame's eye movement counts as 0
extern int32_t delta_vp[3];             // world movement of the eye since the last frame
extern int32_t primary_light_level;     // the light level at the start of the frame
extern int32_t half[3];                 // Q31 specular half vector

using user_function = void (*)();
using user_object_function = void (*)(object_3d_instance* instance, int32_t level_of_detail);
extern user_function user_routine;      // stored, never called
extern user_object_function user_object_routine;

void initialise_3d_visual(visual_initialisation_record* record);
void deinitialise_3d_visual();
// delta: the simulation step as a Q31 fraction of a second.
void update_3d_visual(int32_t delta);
void draw_3d_visual(const viewpoint* eye);
void set_3d_visual_configuration(const visual_configuration_record* config);
void shoe_horn_user_routine_into_3d_visual(user_function routine);
void shoe_horn_user_object_routine_into_3d_visual(user_object_function routine);
// Clears the depth buffer alone over the 3D viewport.
void ClearRenderAndZ();

// ---- Weather effects --------------------------------------------------------------------------
// Four channels each select one of at most five registered effects.

using weather_function = void (*)();
struct weather_effect_record {
    weather_function main;
    weather_function on_select;
    weather_function on_deselect;
    weather_function set_up;
    int32_t after_cockpit;              // run by the after-cockpit call instead of the main one
};
constexpr int32_t max_weather_effects = 5;
constexpr int32_t weather_channels = 4;
extern weather_effect_record weather_effects[max_weather_effects];
extern int32_t weather_effects_count;
extern int32_t selected_weather_effect[weather_channels];   // -1 none

void initialise_weather_effects();
// The new effect's index; -1 when the table is full.
int32_t add_weather_effect(weather_function main, weather_function on_select, weather_function on_deselect,
                           weather_function set_up, int32_t after_cockpit);
void select_weather_effects(int32_t effect, int32_t channel);
void call_weather_function_main(int32_t channel);
void call_weather_function_after_pit(int32_t channel);
void call_all_weather_effects_main();
void call_all_weather_effects_after_pit();

// ---- Palette entry points, empty on the 16-bit display --------------------------------------------

void initialise_3d_palette();
void deinitialise_3d_palette();
void update_3d_palette();
void sort_sky_colours();
void sort_infra_red_colours();
void update_infra_red_fader();
void update_time_of_day_fader();
void update_sun_glare_fader();
void update_weather_fader();
void get_light_adjusted_colours();
void set_grassy_terrain_colours();

// ---- Test hooks ---------------------------------------------------------------------------------

// Called with the name of each routine the frame and the start-up call, in order, and for the
// per-sector calls with the sector's offset from the eye's (else 0, 0).
using visual_trace_function = void (*)(const char* routine, int32_t a, int32_t b);
extern visual_trace_function visual_trace;

} // namespace skarn
