// library/3dvisual/3dmain.cpp
#include "library/3dvisual/3dmain.h"

#include <cmath>
#include <cstring>

#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/clouds.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrdraw.h"
#include "library/3dvisual/wrecks.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/sectscan.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/texload.h"
#include "library/3dvisual/smoke.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/fx/afterburn.h"
#include "library/fx/trails.h"
#include "library/fx/simpart.h"
#include "library/fx/wakes.h"
#include "library/fx/hudglass.h"
#include "library/fx/lensflare.h"
#include "library/fx/overlay.h"
#include "library/fx/lights.h"
#include "library/fx/water.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "library/system/thread.h"
#include "platform/device3d.h"

namespace skarn {

// Starts the 3D subsystems, advances them in time, draws each frame and runs the selectable
// weather effects. A frame goes through draw_3d_visual: it clears depth, updates light and fog,
// makes the given viewpoint the eye, draws the sky, scans terrain, features, effects and mobile
// objects, then flushes the object, material and light buffers before the overlays. Much of the
// data passes through globals, above all visual_configuration, vp and old_vp, so the order of
// calls matters. initialise_3d_visual must come first, since it builds the flare materials and
// installs the default configuration. Weather effects are registered once, then selected per
// channel and called in two groups, before or after the cockpit.
static const char source[] = "\\library\\3dvisual\\3dmain";

const visual_configuration_record default_visual_config = {
    14,                     // visual range
    -262144,                // near depth limit
    0x400000,               // far depth limit
    0,                      // light heading
    0xC0000000u,            // light pitch: straight down
    0,                      // light level
    3840000,                // cloud base
    5120000,                // cloud top
    3,                      // terrain detail
    3,                      // object textures
    0,                      // cloud cover
    0,                      // smoke mode
    nullptr,                // own object
    visual_ground_in_clouds | visual_shadows,
    0,
};

// Besides being replaced whole by set_3d_visual_configuration, this copy is written every frame:
// set_light_level stores the computed light level in it.
visual_configuration_record visual_configuration = default_visual_config;
visual_initialisation_record* visual_initialisation;

int32_t visual_clock_time;
int32_t visual_clock_ticks;
int32_t visual_delta_time;
int32_t frame_counter;
// Set until a frame has recorded its eye in old_vp, so that the first frame does not measure
// movement from a stale position.
int32_t vp_first = 1;
int32_t delta_vp[3];
int32_t primary_light_level;
int32_t half[3];
user_function user_routine;
user_object_function user_object_routine;

// An effect's index here is the number add_weather_effect returns; entries from
// weather_effects_count upwards are not in use.
weather_effect_record weather_effects[max_weather_effects];
int32_t weather_effects_count;
// The effect number chosen for each channel, -1 for none.
int32_t selected_weather_effect[weather_channels] = {-1, -1, -1, -1};

visual_trace_function visual_trace;

static constexpr int32_t flare_textures = 7;
static constexpr int32_t flare_buffer_size = 1000;
static constexpr int32_t flare_z_bias = 4;
static Material* flare_material[flare_textures];
// The huge grid tables reach 8 super sectors: farther sector offsets cannot be placed.
static constexpr int32_t max_scan_offset = 128;

// Calls are placed just before the step they name, so the last name reported is the step that was
// under way. Without a hook this costs one test.
static void trace(const char* routine, int32_t a = 0, int32_t b = 0)
{
    if (visual_trace)
        visual_trace(routine, a, b);
}

// ---- Start-up and shut-down -------------------------------------------------------------------

// The stash slot of lens-flare texture i; none before the textures are loaded.
static Gtex* flare_slot(int32_t i)
{
    return get_game_texture_slot(flare_index, i);
}

static void destroy_flare_buffers()
{
    for (int32_t i = 0; i < flare_textures; i++) {
        if (!flare_material[i])
            continue;
        // The slot is cleared only while it still refers to this material. Otherwise it may hold
        // another one, which must stay; leaving our own pointer there would let it dangle after
        // the destruction below.
        Gtex* slot = flare_slot(i);
        if (slot && slot->material == flare_material[i])
            slot->material = nullptr;
        DestroyMaterial(flare_material[i]);
        // Clearing the entry makes a second call skip it, which matters because both start-up and
        // shut-down come through here.
        flare_material[i] = nullptr;
    }
}

void initialise_3d_visual(visual_initialisation_record* record)
{
    visual_initialisation = record;
    // A missing record counts as no flags: the core, the mobile-object map and the effects still
    // start, but no textures, terrain, shapes or ground objects are loaded.
    uint8_t flags = record ? record->flags : 0;
    bool full = flags & visual_init_full_world;
    // The full world already includes the shapes, so it takes precedence when both flags are set.
    bool shapes_only = (flags & visual_init_shapes) && !full;

    trace("initialise_3d_core");
    initialise_3d_core();
    // Makes the next frame count as a first one, with no eye movement, whatever old_vp holds from
    // an earlier run.
    vp_first = 1;
    visual_clock_time = 0;
    frame_counter = 0;
    // Textures before shapes, shapes before ground objects.
    if (full) {
        trace("load_object_textures");
        load_object_textures();
        trace("initialise_terrain");
        initialise_terrain();
        trace("initialise_features");
        initialise_features();
    }
    if (full || shapes_only) {
        trace("initialise_3d_objects");
        initialise_3d_objects();
    }
    trace("initialise_mobile_object_map");
    initialise_mobile_object_map();
    if (full || shapes_only) {
        trace("initialise_ground_objects");
        initialise_ground_objects();
    }
    if (full) {
        trace("initialise_star_map");
        initialise_star_map();
    }
    trace("initialise_craters");
    initialise_craters();
    trace("initialise_explosions");
    initialise_explosions();
    trace("initialise_smoke");
    initialise_smoke();
    trace("initialise_fragments");
    initialise_fragments();
    if (flags & visual_init_palette) {
        trace("initialise_3d_palette");
        initialise_3d_palette();
    }
    // Start-up discards an earlier configuration and both user routines, so the game has to set
    // its own after this call. This also computes the first light vector.
    set_3d_visual_configuration(&default_visual_config);
    user_routine = nullptr;
    user_object_routine = nullptr;
    trace("InitTrails");
    InitTrails();
    trace("init_splashes");
    init_splashes();
    trace("init_wakes");
    init_wakes();

    // A second start-up makes them afresh rather than leaving the old ones in the list.
    destroy_flare_buffers();
    // The game textures are loaded first: a missing flare slot is fatal in CreateMaterialBuffer.
    for (int32_t i = 0; i < flare_textures; i++) {
        Gtex* slot = flare_slot(i);
        flare_material[i] = CreateMaterialBuffer(flare_buffer_size, slot);
        // Links the slot back to the new material; destroy_flare_buffers compares this pointer
        // before clearing it.
        slot->material = flare_material[i];
    }
    for (int32_t i = 0; i < flare_textures; i++)
        if (flare_material[i])
            SetMaterialZBias(flare_material[i], flare_z_bias);
    // Every default class starts with the same colours and distances.
    for (int32_t i = 0; i < default_light_classes; i++)
        add_light_type(i, 0xff00ff00, 0xff0000ff, 0x321f0000, 0xffff0000, 512.0f, 1024.0f, 1280.0f, 2560.0f,
                       400.0f, 200.0f, 200.0f, 200.0f);
    trace("init_lights");
    init_lights();
}

void deinitialise_3d_visual()
{
    trace("deinitialise_mobile_object_map");
    deinitialise_mobile_object_map();
    trace("deinitialise_explosions");
    deinitialise_explosions();
    trace("deinitialise_smoke");
    deinitialise_smoke();
    trace("deinitialise_fragments");
    deinitialise_fragments();
    deinitialise_3d_palette();
    // The hooks go with the rest, so they must be installed again after another start-up.
    user_routine = nullptr;
    user_object_routine = nullptr;
    deinitialise_metfx();
    destroy_flare_buffers();
}

void update_3d_visual(int32_t delta)
{
    // The delta is a Q31 fraction of a second, so a single update covers less than one second.
    visual_delta_time = delta;
    // 200 ticks a second, rounded.
    int32_t ticks = static_cast<int32_t>((int64_t{200} * delta + (int64_t{1} << 30)) >> 31);
    // A thirtieth of a second is 71582788, giving 6.67 ticks, rounded to 7. A delta below 1/400
    // second gives 0, and the clock then stands still. The clock moves before the updates below,
    // so any that read it see the new time.
    visual_clock_ticks = ticks;
    visual_clock_time += ticks;
    update_craters();
    update_explosions();
    update_smoke();
    update_fragments();
    if (visual_configuration.flags & visual_splashes)
        ProcessWateryStuff();
    if (visual_configuration.flags & visual_wakes)
        ProcessWakes();
}

void set_3d_visual_configuration(const visual_configuration_record* config)
{
    // Takes a copy, so later changes to the caller's record have no effect until it is passed in
    // again.
    visual_configuration = *config;
    // Reads the light angles from visual_configuration, which is why the copy comes first.
    get_light_source_unit_vector();
    // Reduced mode strips the flags outside visual_reduced_mask from the stored copy only; the
    // caller's record keeps them.
    if (visual_configuration.flags & visual_reduced)
        visual_configuration.flags &= visual_reduced_mask;
}

void shoe_horn_user_routine_into_3d_visual(user_function routine)
{
    user_routine = routine;
}

void shoe_horn_user_object_routine_into_3d_visual(user_object_function routine)
{
    user_object_routine = routine;
}

void ClearRenderAndZ()
{
    // The viewport limits are inclusive while the rectangle's right and bottom edges are
    // exclusive, hence the + 1.
    platform::clear_rect r = {viewport_x_min_3d, viewport_y_min_3d, viewport_x_max_3d + 1, viewport_y_max_3d + 1};
    // Only depth is cleared, and only inside the 3D viewport; the colours already there remain
    // until something is drawn over them.
    platform::clear(1, &r, platform::clear_z_buffer, 0, 0.0f);
}

// ---- The frame ----------------------------------------------------------------------------------

// The configuration's light level: 1.0 minus the height of the light-source vector.
static void set_light_level()
{
    // A light straight overhead has a height near 1.0 and gives a level near 0, a light at the
    // horizon gives nearly full scale, and a height of 0.5 gives 1073741823.
    int32_t height = q31_mul(ls_uvec[2], q31_one);
    double level = (1.0 - height / 2147483648.0) * 2147483647.0;
    visual_configuration.light_level = static_cast<int32_t>(level);
}

// The normalised sum of the light-source vector and the last eye's backward axis.
static void set_half_vector()
{
    double x[3], length = 0.0;
    for (int i = 0; i < 3; i++) {
        // Elements 3 to 5 are the eye's forward axis. With the light overhead and the eye looking
        // north, the sum is (0, -1, 1), and half becomes about (0, -0.71, 0.71) in Q31.
        x[i] = ls_uvec[i] / 2147483648.0 - vp.matrix[3 + i] / 2147483648.0;
        length += x[i] * x[i];
    }
    length = std::sqrt(length);
    // The sum vanishes when the eye looks exactly at the light; the vector is then 0 rather than
    // the result of a division by zero.
    for (int i = 0; i < 3; i++)
        half[i] = length > 0.0 ? static_cast<int32_t>(2147483647.0 * x[i] / length) : 0;
}

// The eye's movement since the last frame, for the rain and snow; none on a first frame.
static void set_eye_movement(const viewpoint* eye)
{
    if (vp_first) {
        // With old_vp equal to the eye, the subtractions below yield 0 and the rest of the
        // function needs no special case.
        old_vp = *eye;
        vp_first = 0;
        std::memset(delta_vp, 0, sizeof delta_vp);
    }
    // Unsigned subtraction wraps where a signed one could overflow, which would be undefined for
    // positions far apart.
    delta_vp[0] = static_cast<int32_t>(static_cast<uint32_t>(eye->x) - static_cast<uint32_t>(old_vp.x));
    delta_vp[1] = static_cast<int32_t>(static_cast<uint32_t>(eye->y) - static_cast<uint32_t>(old_vp.y));
    delta_vp[2] = static_cast<int32_t>(static_cast<uint32_t>(eye->z) - static_cast<uint32_t>(old_vp.z));
    vec3d moved = {delta_vp[0], delta_vp[1], delta_vp[2]};
    // a_factors still holds the previous frame's matrix here, because initialise_3d_viewpoint runs
    // later, so the movement is expressed in the axes of the last eye.
    mat_mul_vec3d(a_factors, &moved, &moved);
    vp_diff[0] = moved.x;
    vp_diff[1] = moved.y;
    vp_diff[2] = moved.z;
    // Three squares of int32 need more than 63 bits.
    uint64_t sum = 0;
    for (int32_t c : vp_diff)
        sum += static_cast<uint64_t>(int64_t{c} * c);
    double length = std::sqrt(static_cast<double>(sum));
    // A still eye has no direction, and dividing by its length would not give numbers.
    if (length == 0.0) {
        norm_dir_x = norm_dir_y = norm_dir_z = 0.0;
        return;
    }
    norm_dir_x = vp_diff[0] / length;
    norm_dir_y = vp_diff[1] / length;
    norm_dir_z = vp_diff[2] / length;
}

// Two passes over the scan rectangle: the terrain, then features and near ground objects.
static void scan_sectors()
{
    trace("get_culled_sector_scan");
    // Without a scan rectangle there is nothing to visit, so the terrain coordinates are not
    // prepared either.
    if (!get_culled_sector_scan())
        return;
    trace("get_terrain_coords");
    get_terrain_coords();
    // The pass is the outermost loop, so the terrain of all visible sectors is scanned before the
    // first feature is drawn.
    for (int pass = 1; pass <= 2; pass++)
        for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; dx++)
            for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; dy++) {
                // A super sector is 16 sectors wide, so the tables' reach of 8 ends at 128
                // sectors. Farther offsets would index past their ends.
                if (std::abs(dx) > max_scan_offset || std::abs(dy) > max_scan_offset)
                    continue;
                // The visibility test and the scans below take no arguments; this call tells them
                // which sector to work on.
                set_scan_sector(dx, dy);
                if (!get_sector_visibility())
                    continue;
                if (pass == 1) {
                    trace("scan_terrain", dx, dy);
                    scan_terrain();
                    continue;
                }
                trace("draw_features", dx, dy);
                draw_features();
                // Ground objects are limited to the 7 x 7 sectors around the eye's.
                if (std::abs(dx) <= 3 && std::abs(dy) <= 3) {
                    trace("scan_ground_objects", dx, dy);
                    scan_ground_objects();
                }
            }
}

// The flags come from the copy draw_3d_visual took for this frame, so these choices agree with its
// later ones.
static void scan_world_effects(uint16_t flags)
{
    trace("scan_craters");
    scan_craters();
    trace("scan_explosions");
    scan_explosions();
    // Reduced mode leaves out the wrecks.
    if (!(flags & visual_reduced)) {
        trace("scan_wrecks");
        scan_wrecks();
    }
    trace("scan_smoke");
    scan_smoke();
    trace("scan_flames");
    scan_flames();
    trace("scan_fragments");
    scan_fragments();
    trace("ProcessTrails");
    ProcessTrails();
    if (flags & visual_splashes) {
        trace("ScanWateryStuff");
        ScanWateryStuff();
    }
    if (flags & visual_wakes) {
        trace("ScanWakes");
        ScanWakes();
    }
}

// The 5 x 5 sectors around the eye's that lie on the map.
static void scan_mobile_sectors()
{
    for (int32_t dx = -2; dx <= 2; dx++)
        for (int32_t dy = -2; dy <= 2; dy++) {
            int32_t sx = vp_x_sector + dx, sy = vp_y_sector + dy;
            // The map is 64 sectors wide, 2^28 units of 2^22 each. With the eye in corner sector
            // (0, 0) only 9 of the 25 are scanned.
            if (sx < 0 || sx > 63 || sy < 0 || sy > 63)
                continue;
            // scan_mobile_objects takes no arguments, so the sector is handed over in these
            // globals.
            x_sector = sx;
            y_sector = sy;
            trace("scan_mobile_objects", dx, dy);
            scan_mobile_objects();
        }
}

void draw_3d_visual(const viewpoint* eye)
{
    trace("ClearRenderAndZ");
    ClearRenderAndZ();
    frame_counter++;
    trace("reset_visual_stats");
    reset_visual_stats();
    trace("reset_light_buffer");
    reset_light_buffer();
    trace("reset_blinded");
    reset_blinded();
    // Takes the level before set_light_level recomputes it, so this is the value left by the last
    // frame or by a newer configuration.
    primary_light_level = visual_configuration.light_level;
    trace("update_lighting");
    update_lighting();
    trace("update_fog");
    update_fog();
    // This call and the next two stay ahead of initialise_3d_viewpoint: the half vector reads vp
    // and the movement reads a_factors, both still those of the previous frame.
    set_light_level();
    set_half_vector();
    set_eye_movement(eye);
    // From here on vp is the eye to use, since it may have been raised above the ground; the cloud
    // checks below take it rather than the caller's viewpoint.
    trace("initialise_3d_viewpoint");
    initialise_3d_viewpoint(eye);
    trace("initialise_object_buffer");
    initialise_object_buffer();

    trace("D3DZWriteDisable");
    // Depth writing is switched off for the sky and the scans, and on again for the flushes.
    D3DZWriteDisable();
    uint16_t flags = visual_configuration.flags;
    trace("set_render_state");
    // A failure abandons the frame before the scene is begun, so no D3DEndScene is needed on this
    // path.
    if (platform::set_render_state(platform::render_state_specular_enable, (flags & visual_specular) ? 1 : 0) !=
        platform::device_ok) {
        debug_log_fatal_long("D3D Error %s ", source, 378, "Unable to set specular state");
        return;
    }
    trace("D3DBeginScene");
    if (D3DBeginScene() != platform::device_ok) {
        trace("D3DEndScene");
        D3DEndScene();
        return;
    }

    trace("use_land_fog");
    use_land_fog();
    trace("draw_sky_and_stars_and_stuff");
    // The sky goes first so that everything drawn later can cover it.
    draw_sky_and_stars_and_stuff();
    if (flags & visual_clouds) {
        trace("do_pre_terrain_cloud_check");
        do_pre_terrain_cloud_check(&vp);
    }
    scan_sectors();
    // Optionally gives other threads a chance to run between the sector scans and the remaining
    // ones.
    if (flags & visual_yield) {
        trace("quick_yield");
        quick_yield();
    }
    scan_world_effects(flags);
    scan_mobile_sectors();

    trace("D3DZWriteEnable");
    // The buffers filled so far are drawn with depth writing on, so that their surfaces hide one
    // another correctly.
    D3DZWriteEnable();
    trace("flush_object_buffer");
    flush_object_buffer();
    trace("FlushMaterials");
    FlushMaterials();
    trace("flush_light_buffer");
    flush_light_buffer();
    // The second half of the cloud drawing, under the same flag as the check made before the
    // terrain.
    if (flags & visual_clouds) {
        trace("do_post_terrain_cloud_check");
        do_post_terrain_cloud_check(&vp);
    }
    trace("D3DZWriteDisable");
    // The burner flames, glass and screen effects that follow are laid over the finished scene and
    // should leave no depth behind.
    D3DZWriteDisable();

    if (!(flags & visual_reduced)) {
        trace("AfterBurner");
        AfterBurner(left_ab_radius, lafter_start, lafter_end, 0xffb062, 0xb3b3ff, 0x6454dd);
        trace("AfterBurner");
        AfterBurner(right_ab_radius, rafter_start, rafter_end, 0xffb062, 0xb3b3ff, 0x6454dd);
        trace("draw_hud_glass");
        draw_hud_glass();
    }
    trace("update_night_vision");
    update_night_vision();
    trace("update_blinded");
    update_blinded();
    trace("D3DEndScene");
    // A frame that fails here, or returned earlier, does not update old_vp, so the next one
    // measures its movement from the last frame that was completed.
    if (D3DEndScene() != platform::device_ok)
        return;
    old_vp = vp;
    // The flare needs a clear view of the light: either no cloud cover or an eye above the layer.
    // It is drawn after the scene has ended and not in reduced mode.
    if ((flags & visual_lens_flare) && !(flags & visual_reduced) &&
        (cloud_mode == 2 || visual_configuration.cloud_cover == 0)) {
        trace("lens_flare");
        lens_flare(ls_uvec);
    }
}

// ---- Weather effects ------------------------------------------------------------------------------

void initialise_weather_effects()
{
    // Clears the selections without calling on_deselect. The registered effects and their numbers
    // stay valid.
    for (int32_t& s : selected_weather_effect)
        s = -1;
}

int32_t add_weather_effect(weather_function main, weather_function on_select, weather_function on_deselect,
                           weather_function set_up, int32_t after_cockpit)
{
    // A full table refuses the effect with -1, the same number that stands for no selection, so
    // passing the result on to select_weather_effects selects nothing.
    if (weather_effects_count >= max_weather_effects)
        return -1;
    weather_effects[weather_effects_count] = {main, on_select, on_deselect, set_up, after_cockpit};
    // set_up runs before the count is raised, so the effect does not yet pass as registered while
    // its own set_up is running.
    if (set_up)
        set_up();
    return weather_effects_count++;
}

static bool registered(int32_t effect)
{
    // Rejects -1 as well as numbers not yet handed out, so callers can index weather_effects
    // without a further check.
    return effect >= 0 && effect < weather_effects_count;
}

void select_weather_effects(int32_t effect, int32_t channel)
{
    if (channel < 0 || channel >= weather_channels)
        return;
    int32_t old = selected_weather_effect[channel];
    // The old effect is told before the new one, and choosing the same effect again calls neither.
    // Going from 2 to 5 runs on_deselect of 2, then on_select of 5; both still see 2 as the
    // channel's selection.
    if (effect != old && registered(old) && weather_effects[old].on_deselect)
        weather_effects[old].on_deselect();
    if (effect != old && effect != -1 && registered(effect) && weather_effects[effect].on_select)
        weather_effects[effect].on_select();
    // Any number is stored, even an unregistered one; call_selected ignores it for as long as it
    // is unregistered.
    selected_weather_effect[channel] = effect;
}

static void call_selected(int32_t channel, bool after_cockpit)
{
    if (channel < 0 || channel >= weather_channels)
        return;
    int32_t effect = selected_weather_effect[channel];
    if (!registered(effect) || !weather_effects[effect].main)
        return;
    // Any non-zero after_cockpit counts as after, so each effect answers to exactly one of the two
    // kinds of call.
    if ((weather_effects[effect].after_cockpit != 0) == after_cockpit)
        weather_effects[effect].main();
}

void call_weather_function_main(int32_t channel)
{
    call_selected(channel, false);
}

void call_weather_function_after_pit(int32_t channel)
{
    call_selected(channel, true);
}

void call_all_weather_effects_main()
{
    // Channels run in ascending order. An effect selected in two channels is called twice.
    for (int32_t c = 0; c < weather_channels; c++)
        call_weather_function_main(c);
}

void call_all_weather_effects_after_pit()
{
    for (int32_t c = 0; c < weather_channels; c++)
        call_weather_function_after_pit(c);
}

// ---- Palette ----------------------------------------------------------------------------------------
// The 16-bit display has no palette to build.

void initialise_3d_palette() {}
// Shut-down calls this whatever flags were given at start-up, while its counterpart runs only with
// visual_init_palette. As both are empty, they need not be paired.
void deinitialise_3d_palette() {}
void update_3d_palette() {}
void sort_sky_colours() {}
void sort_infra_red_colours() {}
void update_infra_red_fader() {}
void update_time_of_day_fader() {}
void update_sun_glare_fader() {}
void update_weather_fader() {}
void get_light_adjusted_colours() {}
void set_grassy_terrain_colours() {}

} // namespace skarn
