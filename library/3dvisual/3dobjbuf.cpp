// library/3dvisual/3dobjbuf.cpp
#include "library/3dvisual/3dobjbuf.h"

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/clouds.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrdraw.h"
#include "library/3dvisual/wrecks.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/afterburn.h"
#include "library/fx/trails.h"
#include "library/fx/water.h"
#include "platform/device3d.h"

namespace skarn {

static const char source[] = "\\library\\3dvisual\\3dobjbuf";

object_buffer_entry object_buffer[object_buffer_size];
int32_t next_object_buffer_space;
int32_t num_buffered_objects;
object_buffer_entry* distance_sort_bins[distance_sort_bin_count];
object_buffer_entry* flat_object_bin;
object_buffer_entry* behind_bin;
int32_t num_behind_objects;
int32_t object_buffer_refusals;

// Brightness an explosion and a flame add to the night-vision goggles, times 1 / range.
static constexpr float explosion_brightness = 7000.0f;
static constexpr float flame_brightness = 4000.0f;

// ---- Filing -----------------------------------------------------------------------------------------

void initialise_object_buffer()
{
    next_object_buffer_space = 0;
    num_buffered_objects = 0;
    for (object_buffer_entry*& bin : distance_sort_bins)
        bin = nullptr;
    flat_object_bin = nullptr;
    behind_bin = nullptr;
    num_behind_objects = 0;
    object_buffer_refusals = 0;
}

object_buffer_entry* get_object_buffer_space()
{
    if (next_object_buffer_space < 0 || next_object_buffer_space >= object_buffer_size) {
        if (object_buffer_refusals < 0x7FFFFFFF)
            object_buffer_refusals++;
        return nullptr;
    }
    object_buffer_entry* entry = &object_buffer[next_object_buffer_space++];
    num_buffered_objects++;
    entry->next = nullptr;
    return entry;
}

// A flat shape (its greatest z is 0) lies on the ground under everything else. A shape number
// outside the library, or an empty slot, is not flat.
static bool shape_is_flat(int32_t shape)
{
    if (!object_3d_headers || shape < 0 || shape >= num_3d_objects || !object_3d_headers[shape])
        return false;
    return header_word(object_3d_headers[shape], header_max_z) == 0;
}

// Bins of 4096 units up to 0x100000, of 65536 up to 0x1000000, of 262144 up to 0x4000000, and
// everything farther in the last. A negative range has none: it goes to the rear list.
static int32_t bin_of_range(int32_t range)
{
    if (range < 0x100000)
        return range >> 12;
    if (range < 0x1000000)
        return 256 + (range >> 16);
    if (range < 0x4000000)
        return 512 + (range >> 18);
    return distance_sort_bin_count - 1;
}

void distance_sort_object(object_buffer_entry* entry)
{
    if (!entry)
        return;
    if (entry->type == object_ground && shape_is_flat(entry->data.ground.shape)) {
        entry->next = flat_object_bin;
        flat_object_bin = entry;
        return;
    }
    if (entry->range < 0) {
        entry->next = behind_bin;
        behind_bin = entry;
        num_behind_objects++;
        return;
    }
    insertion_sort_object(entry, bin_of_range(entry->range));
}

// Whether e goes in front of x in a bin kept farthest first: equal ranges keep the filing order,
// except two terrain triangles, the one with the greater depth sum first.
static bool goes_before(const object_buffer_entry* e, const object_buffer_entry* x)
{
    if (x->range < e->range)
        return true;
    return x->range == e->range && e->type == object_terrain && x->type == object_terrain &&
           e->data.terrain.depth_sum > x->data.terrain.depth_sum;
}

void insertion_sort_object(object_buffer_entry* entry, int32_t bin)
{
    if (!entry || bin < 0 || bin >= distance_sort_bin_count)
        return;
    object_buffer_entry** link = &distance_sort_bins[bin];
    while (*link && !goes_before(entry, *link))
        link = &(*link)->next;
    entry->next = *link;
    *link = entry;
}

// ---- Drawing ----------------------------------------------------------------------------------------

static void trace(const char* routine, const object_buffer_entry* entry)
{
    if (visual_trace)
        visual_trace(routine, entry->type, entry->range);
}

// The depth comparison straight on the device, where a failure must stop the program; the cache
// is kept in step so that cached sets of the state stay true.
static void set_depth_comparison(uint32_t compare, const char* detail)
{
    if (platform::set_render_state(platform::render_state_z_func, compare) != platform::device_ok) {
        debug_log_fatal_long("D3D Error %s ", source, __LINE__, detail);
        return;
    }
    current_state[platform::render_state_z_func] = compare;
}

// Solid objects are drawn with depth writes and wrapping textures, everything else without.
static void draw_solid(const char* routine, void (*draw)(object_buffer_entry*), object_buffer_entry* entry)
{
    D3DTextureWrapOn();
    D3DZWriteEnable();
    trace(routine, entry);
    draw(entry);
    D3DTextureWrapOff();
    D3DZWriteDisable();
}

// A shadow lies on what is drawn already: only where it is strictly nearer than the ground.
static void draw_shadow(object_buffer_entry* entry)
{
    D3DZWriteEnable();
    set_depth_comparison(platform::compare_greater, "Unable to set the shadow depth test");
    trace("draw_mobile_object_shadow", entry);
    draw_mobile_object_shadow(entry);
    D3DZWriteDisable();
    set_depth_comparison(platform::compare_greater_equal, "Unable to restore the depth test");
}

static void draw_water(object_buffer_entry* entry)
{
    if (entry->data.water.kind == water_spout) {
        trace("DrawSpout", entry);
        DrawSpout(entry->data.water.index);
        return;
    }
    if (entry->data.water.kind == water_splash) {
        trace("DrawSplash", entry);
        DrawSplash(entry->data.water.index);
        return;
    }
    debug_log_fatal_long("Unknown splash object type!", source, __LINE__);
}

// Explosions and flames in front of the eye dazzle the goggles; at range 0 there is no amount.
static void add_brightness(float brightness, const object_buffer_entry* entry, bool in_bins)
{
    if (in_bins && entry->range > 0)
        add_bright_thing_to_night_vision_fx_brightness(brightness / static_cast<float>(entry->range));
}

static void draw_entry(object_buffer_entry* entry, bool in_bins)
{
    switch (entry->type) {
    case object_terrain:
        trace("draw_terrain", entry);
        draw_terrain(entry);
        return;
    case object_ground:
        draw_solid("draw_ground_object", draw_ground_object, entry);
        return;
    case object_mobile:
        draw_solid("draw_mobile_object", draw_mobile_object, entry);
        return;
    case object_mobile_shadow:
        draw_shadow(entry);
        return;
    case object_crater:
        draw_solid("draw_crater", draw_crater, entry);
        return;
    case object_explosion:
        trace("draw_explosion", entry);
        draw_explosion(entry);
        add_brightness(explosion_brightness, entry, in_bins);
        return;
    case object_smoke:
        trace("draw_smoke", entry);
        draw_smoke(entry);
        return;
    case object_cloud:
        trace("draw_cloud_object", entry);
        draw_cloud_object(entry);
        return;
    case object_wreck:
        draw_solid("draw_wreck_object", draw_wreck_object, entry);
        return;
    case object_flame:
        add_brightness(flame_brightness, entry, in_bins);
        D3DZWriteDisable();
        trace("AfterBurner", entry);
        AfterBurner(static_cast<float>(entry->data.flame.radius), entry->data.flame.start, entry->data.flame.end,
                    0xffffff, 0xffe57d, 0x534e39);
        return;
    case object_tank_muzzle:
        trace("TankMuzzle", entry);
        TankMuzzle(entry->data.muzzle.position);
        return;
    case object_trail:
        trace("ProjectAndDraw2", entry);
        ProjectAndDraw2(entry->data.trail.trail);
        return;
    case object_water:
        draw_water(entry);
        return;
    default:
        debug_log_fatal_long("Unknown object type.", source, __LINE__);
        return;
    }
}

// Smoke, fire, explosions, muzzle flashes, trails and spray are seen through: they write no
// depth, so a solid object drawn after one would paint over it wherever the two overlap, even
// where the object lies behind (a large object is filed by its origin). With a depth buffer they
// are therefore drawn after everything solid, farthest first, tested against the depth the
// solids left.
static bool see_through(int32_t type)
{
    switch (type) {
    case object_explosion: case object_smoke: case object_cloud: case object_flame: case object_tank_muzzle:
    case object_trail: case object_water:
        return true;
    default:
        return false;
    }
}

// Every filed entry in drawing order: the bins far to near, then the rear list (last filed
// first); the visit is told whether the entry is in the bins.
template <class Visit>
static void each_in_drawing_order(Visit visit)
{
    for (int32_t bin = distance_sort_bin_count - 1; bin >= 0; bin--)
        for (object_buffer_entry* e = distance_sort_bins[bin]; e; e = e->next)
            visit(e, true);
    for (object_buffer_entry* e = behind_bin; e; e = e->next)
        visit(e, false);
}

// Draws the entries whose see-through-ness is the one asked for; the number of the others.
static int32_t draw_pass(bool see_through_pass)
{
    int32_t others = 0;
    each_in_drawing_order([&](object_buffer_entry* e, bool in_bins) {
        if (see_through(e->type) == see_through_pass)
            draw_entry(e, in_bins);
        else
            others++;
    });
    return others;
}

// Terrain is drawn in range order without depth writes (shadows lie on it by that). After the
// solids its depth is filled in, the colour untouched, so that a hill hides the smoke behind it
// as the painting order did.
static void fill_terrain_depth()
{
    bool any = false;
    each_in_drawing_order([&](object_buffer_entry* e, bool) {
        if (e->type != object_terrain)
            return;
        if (!any) {
            any = true;
            D3DColourWritesOff();
            D3DZWriteEnable();
        }
        trace("draw_terrain_depth", e);
        draw_terrain_depth(e);
    });
    if (any) {
        D3DZWriteDisable();
        D3DColourWritesOn();
    }
}

void flush_object_buffer()
{
    // Flat ground objects lie under everything and write no depth.
    D3DZWriteDisable();
    for (object_buffer_entry* e = flat_object_bin; e; e = e->next) {
        trace("draw_ground_object", e);
        draw_ground_object(e);
    }
    // Without a depth buffer the painting order is all there is: everything in range order.
    if (!platform::target_has_depth()) {
        each_in_drawing_order(draw_entry);
        return;
    }
    const int32_t see_through_entries = draw_pass(false);
    // Filled in every frame, effects or not, so that what is drawn after the buffer (light
    // points, the cloud layer, rain) meets the same depths from one frame to the next.
    fill_terrain_depth();
    if (see_through_entries == 0)
        return;
    D3DZWriteDisable();
    draw_pass(true);
}

} // namespace skarn
