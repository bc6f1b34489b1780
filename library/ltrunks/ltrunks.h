// library/ltrunks/ltrunks.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Light trunks -------------------------------------------------------------------------------
// A light trunk is one named colour of the lighting model with places for callbacks that want to
// hear of it. Readers take the colour straight from the record.

struct light_trunk;

// reason: trunk_callback_added or trunk_callback_removed; data points at the place's own word.
// Answers 0 to stay, 1 or 2 to be removed.
using trunk_callback = int (*)(light_trunk* trunk, int32_t reason, int32_t* data);

enum : int32_t {
    trunk_callback_added = 0,
    trunk_callback_removed = 1,
};

struct light_trunk {
    int32_t capacity;             // callback places
    int32_t count;                // callbacks in use
    int32_t free;                 // places free
    trunk_callback* callbacks;    // capacity places, none = free
    int32_t* callback_data;       // one word per place
    float r, g, b;                // raw colour times the global adjustment, clamped to 0..255
    float raw_r, raw_g, raw_b;    // the colour as set, 0.0 to 1.0
    int32_t int_r, int_g, int_b;  // 255 x raw, truncated, refreshed by ProcessTrunk
};

// Per component, applied to every colour set; 1.0, and nothing changes them.
extern float global_lighting_r_adjustment;
extern float global_lighting_g_adjustment;
extern float global_lighting_b_adjustment;

light_trunk* CreateLTrunk(int32_t capacity);    // none when memory runs out
void DestroyLTrunk(light_trunk* trunk);
int32_t AddCallBack(light_trunk* trunk, trunk_callback callback);     // the place, -1 when full
int32_t RemoveCallBack(light_trunk* trunk, int32_t place);
void CallCallBack(light_trunk* trunk, int32_t place, int32_t reason);
void SetTrunkColour(light_trunk* trunk, float r, float g, float b);
void ProcessTrunk(light_trunk* trunk);

// ---- The fifteen trunks of the 3D world -----------------------------------------------------------
// Until create_lighting_trunks runs each names a black trunk of its own without callback places,
// so a frame drawn before start-up reads black rather than nothing.

extern light_trunk* trunk_obj_dir;                  // direct light on objects
extern light_trunk* trunk_obj_amb;                  // ambient light on objects
extern light_trunk* trunk_obj_dir_above_clouds;     // the same above the cloud top
extern light_trunk* trunk_obj_amb_above_clouds;
extern light_trunk* trunk_ter_dir;                  // direct light on terrain
extern light_trunk* trunk_ter_amb;                  // ambient light on terrain
extern light_trunk* trunk_feature_dir;              // light on features
extern light_trunk* trunk_sky_col;                  // sky overhead
extern light_trunk* trunk_hor_col;                  // horizon
extern light_trunk* trunk_cloud_top_col;            // top of the cloud layer
extern light_trunk* trunk_cloud_bot_col;            // underside of the cloud layer
extern light_trunk* trunk_cloud_horizon_col;        // clouds at the horizon
extern light_trunk* trunk_cloud_top_horizon_col;    // cloud tops at the horizon
extern light_trunk* trunk_sky_fog_col;              // fog against the sky
extern light_trunk* trunk_land_fog_col;             // fog over land

constexpr int32_t lighting_trunk_capacity = 10;

// At program start; running out of memory is fatal. destroy_lighting_trunks has no caller in
// the game: the trunks live until the program ends.
void create_lighting_trunks();
void destroy_lighting_trunks();

} // namespace skarn
