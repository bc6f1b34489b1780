// library/ltrunks/ltrunks.cpp
#include "library/ltrunks/ltrunks.h"

#include <cstdlib>

#include "library/debug/debug.h"

namespace skarn {

// Makes and frees colour records with a fixed number of callback places, and owns the fifteen that
// are read through global pointers. A colour goes in through SetTrunkColour, which keeps it raw
// and also adjusted and clamped; ProcessTrunk then derives the integers from the raw values, so it
// has to follow the colour. Callbacks are told when they are added or removed and can ask by their
// answer to be taken out. The pointers start on static black records; create_lighting_trunks swaps
// in allocated ones and destroy_lighting_trunks puts the static ones back.
static const char source[] = "\\library\\ltrunks\\ltrunks";

// These are read at the moment a colour is set, so a new value shows in a trunk only after its
// next SetTrunkColour. The raw and integer colours do not pass through them.
float global_lighting_r_adjustment = 1.0f;
float global_lighting_g_adjustment = 1.0f;
float global_lighting_b_adjustment = 1.0f;

// ---- The trunk library ----------------------------------------------------------------------------

light_trunk* CreateLTrunk(int32_t capacity)
{
    if (capacity < 0)
        return nullptr;
    // At least one place is allocated, because calloc may answer null for a size of zero and that
    // would look like a lack of memory. The recorded capacity stays 0.
    size_t places = static_cast<size_t>(capacity > 0 ? capacity : 1);
    auto* trunk = static_cast<light_trunk*>(std::calloc(1, sizeof(light_trunk)));
    auto* callbacks = static_cast<trunk_callback*>(std::calloc(places, sizeof(trunk_callback)));
    auto* data = static_cast<int32_t*>(std::calloc(places, sizeof(int32_t)));
    // The three allocations are tested together; free accepts null, so whichever of them succeeded
    // is released.
    if (!trunk || !callbacks || !data) {
        std::free(trunk);
        std::free(callbacks);
        std::free(data);
        return nullptr;
    }
    trunk->capacity = capacity;
    trunk->count = 0;
    trunk->free = capacity;
    trunk->callbacks = callbacks;
    trunk->callback_data = data;
    return trunk;
}

void DestroyLTrunk(light_trunk* trunk)
{
    if (!trunk)
        return;
    // The callbacks are told of their removal while the record and their data words still exist,
    // so this loop has to come before the frees.
    for (int32_t i = 0; i < trunk->capacity; i++)
        if (trunk->callbacks[i])
            RemoveCallBack(trunk, i);
    std::free(trunk->callbacks);
    std::free(trunk->callback_data);
    std::free(trunk);
}

int32_t AddCallBack(light_trunk* trunk, trunk_callback callback)
{
    if (!trunk || !callback || trunk->free <= 0)
        return -1;
    // Removals leave gaps, so the search takes the lowest free place rather than the one at count.
    int32_t place = 0;
    while (place < trunk->capacity && trunk->callbacks[place])
        place++;
    // The free count and the places disagree: the record has been written over.
    if (place == trunk->capacity) {
        debug_log_fatal_long("Trunk Trash!", source, __LINE__);
        return -1;
    }
    trunk->callbacks[place] = callback;
    // The word is cleared because an earlier callback in this place may have left its value there.
    // Place, word and counts are all settled before the callback hears of its adding, so it finds
    // a consistent record.
    trunk->callback_data[place] = 0;
    trunk->free--;
    trunk->count++;
    // A callback that answers 1 or 2 to this first call is removed again before the place number
    // is returned.
    CallCallBack(trunk, place, trunk_callback_added);
    return place;
}

int32_t RemoveCallBack(light_trunk* trunk, int32_t place)
{
    if (!trunk || place < 0 || place >= trunk->capacity || !trunk->callbacks[place]) {
        debug_log_fatal_long("Removing callback %d from trunk (impossible number)", source, __LINE__, place);
        return 1;
    }
    // Told of its removal; what it answers changes nothing now.
    trunk->callbacks[place](trunk, trunk_callback_removed, &trunk->callback_data[place]);
    // The place is emptied only after the call, which goes through it. The counts move together,
    // so count plus free stays equal to the capacity.
    trunk->callbacks[place] = nullptr;
    trunk->count--;
    trunk->free++;
    return 1;
}

void CallCallBack(light_trunk* trunk, int32_t place, int32_t reason)
{
    if (!trunk || place < 0 || place >= trunk->capacity || !trunk->callbacks[place])
        return;
    // The callback gets the address of its place's own word, so it can keep a value from one call
    // to the next.
    int answer = trunk->callbacks[place](trunk, reason, &trunk->callback_data[place]);
    if (answer == 0)
        return;
    if (answer == 1 || answer == 2) {
        RemoveCallBack(trunk, place);
        return;
    }
    debug_log_fatal_long("Unknown return value from light trunk callback!", source, __LINE__);
}

static float adjusted(float raw, float adjustment)
{
    // With an adjustment of 1.0 a raw 0.5 stays 0.5; negative results become 0.
    float v = raw * adjustment;
    return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
}

void SetTrunkColour(light_trunk* trunk, float r, float g, float b)
{
    if (!trunk)
        return;
    // The raw colour is stored untouched, neither adjusted nor clamped. The integer colour still
    // belongs to the previous setting until ProcessTrunk runs.
    trunk->raw_r = r;
    trunk->raw_g = g;
    trunk->raw_b = b;
    trunk->r = adjusted(r, global_lighting_r_adjustment);
    trunk->g = adjusted(g, global_lighting_g_adjustment);
    trunk->b = adjusted(b, global_lighting_b_adjustment);
}

void ProcessTrunk(light_trunk* trunk)
{
    if (!trunk)
        return;
    // The conversion cuts toward zero, so 0.5 gives 127.5 and then 127. Nothing is clamped: a raw
    // value of 1.2 gives 306 and a negative one a negative integer.
    trunk->int_r = static_cast<int32_t>(255.0f * trunk->raw_r);
    trunk->int_g = static_cast<int32_t>(255.0f * trunk->raw_g);
    trunk->int_b = static_cast<int32_t>(255.0f * trunk->raw_b);
}

// ---- The fifteen trunks -----------------------------------------------------------------------------

namespace {
// These number the static records. trunk_count has to stay last, since it sizes both the records
// and the table below.
enum trunk_index {
    obj_dir, obj_amb, obj_dir_above, obj_amb_above, ter_dir, ter_amb, feature_dir, sky_col, hor_col,
    cloud_top_col, cloud_bot_col, cloud_horizon_col, cloud_top_horizon_col, sky_fog_col, land_fog_col,
    trunk_count
};
} // namespace

// What each trunk names before start-up: black, with no places.
static light_trunk unmade_trunks[trunk_count];

// A static record is all zeros, so its free count is 0 and AddCallBack turns callbacks away with
// -1.
light_trunk* trunk_obj_dir = &unmade_trunks[obj_dir];
light_trunk* trunk_obj_amb = &unmade_trunks[obj_amb];
light_trunk* trunk_obj_dir_above_clouds = &unmade_trunks[obj_dir_above];
light_trunk* trunk_obj_amb_above_clouds = &unmade_trunks[obj_amb_above];
light_trunk* trunk_ter_dir = &unmade_trunks[ter_dir];
light_trunk* trunk_ter_amb = &unmade_trunks[ter_amb];
light_trunk* trunk_feature_dir = &unmade_trunks[feature_dir];
light_trunk* trunk_sky_col = &unmade_trunks[sky_col];
light_trunk* trunk_hor_col = &unmade_trunks[hor_col];
light_trunk* trunk_cloud_top_col = &unmade_trunks[cloud_top_col];
light_trunk* trunk_cloud_bot_col = &unmade_trunks[cloud_bot_col];
light_trunk* trunk_cloud_horizon_col = &unmade_trunks[cloud_horizon_col];
light_trunk* trunk_cloud_top_horizon_col = &unmade_trunks[cloud_top_horizon_col];
light_trunk* trunk_sky_fog_col = &unmade_trunks[sky_fog_col];
light_trunk* trunk_land_fog_col = &unmade_trunks[land_fog_col];

// Ties a global pointer to its static record. The pointer is held by address so that start-up can
// redirect it, and the index is spelled out because the making order differs from the enum's
// order.
struct trunk_place {
    light_trunk** trunk;
    trunk_index unmade;     // its record before start-up
    const char* failure;
    float grey;             // starting colour until the first lighting update
};

// In the order they are made; both trunks above the clouds share one message.
static const trunk_place trunk_places[trunk_count] = {
    {&trunk_obj_dir, obj_dir, "Couldn't create trunk_obj_dir!", 0.0f},
    {&trunk_obj_amb, obj_amb, "Couldn't create trunk_obj_amb!", 0.0f},
    {&trunk_obj_dir_above_clouds, obj_dir_above, "Couldn't create trunk_obj_dir_above_cloud", 0.0f},
    {&trunk_obj_amb_above_clouds, obj_amb_above, "Couldn't create trunk_obj_dir_above_cloud", 0.0f},
    {&trunk_ter_dir, ter_dir, "Couldn't create trunk_ter_dir!", 0.0f},
    {&trunk_ter_amb, ter_amb, "Couldn't create trunk_ter_amb!", 0.5f},
    {&trunk_feature_dir, feature_dir, "Couldn't create trunk_feature_dir!", 0.0f},
    {&trunk_sky_col, sky_col, "Couldn't create trunk_sky_col", 0.0f},
    {&trunk_hor_col, hor_col, "Couldn't create trunk_hor_col", 0.0f},
    {&trunk_cloud_top_col, cloud_top_col, "Couldn't create trunk_cloud_top_col", 0.0f},
    {&trunk_cloud_bot_col, cloud_bot_col, "Couldn't create trunk_cloud_bot_col", 0.0f},
    {&trunk_sky_fog_col, sky_fog_col, "Couldn't create trunk_sky_fog_col", 0.0f},
    {&trunk_land_fog_col, land_fog_col, "Couldn't create trunk_land_fog_col", 0.0f},
    {&trunk_cloud_horizon_col, cloud_horizon_col, "Couldn't create trunk_cloud_horizon_col", 0.0f},
    {&trunk_cloud_top_horizon_col, cloud_top_horizon_col, "Couldn't create trunk_cloud_top_horizon_col", 0.0f},
};

static bool made(const trunk_place& p)
{
    // A trunk counts as made once its pointer has left the static record; no separate flag is
    // kept.
    return *p.trunk != &unmade_trunks[p.unmade];
}

void create_lighting_trunks()
{
    for (const trunk_place& p : trunk_places) {
        // Trunks already made are passed over, so a second call neither leaks them nor resets
        // their colours.
        if (made(p))
            continue;
        light_trunk* trunk = CreateLTrunk(lighting_trunk_capacity);
        if (!trunk) {
            debug_log_fatal_long("%s", source, __LINE__, p.failure);
            return;
        }
        // The starting colour is set and processed before the global pointer changes, so a reader
        // finds a finished record. The terrain's ambient grey of 0.5 comes out as 127 in the
        // integers.
        SetTrunkColour(trunk, p.grey, p.grey, p.grey);
        ProcessTrunk(trunk);
        *p.trunk = trunk;
    }
}

void destroy_lighting_trunks()
{
    for (const trunk_place& p : trunk_places) {
        // The static records did not come from calloc and must not reach DestroyLTrunk, which
        // frees what it is given. Pointing the global back afterwards keeps it from naming freed
        // memory and lets create_lighting_trunks make the trunk again.
        if (!made(p))
            continue;
        DestroyLTrunk(*p.trunk);
        *p.trunk = &unmade_trunks[p.unmade];
    }
}

} // namespace skarn
