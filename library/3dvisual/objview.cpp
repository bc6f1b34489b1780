// library/3dvisual/objview.cpp
#include "library/3dvisual/objview.h"

#include <cstdlib>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/sectscan.h"
#include "library/3dvisual/terrdraw.h"
#include "library/direct3d/d3dscene.h"
#include "library/system/thread.h"

namespace skarn {

// Draws the reduced views: a small scene of sectors around the eye, or one mobile or ground object
// by itself. They share single_object_visual_config, which starts as the defaults changed here.
// The infra-red scene overwrites it with the caller's configuration, while the single-object views
// take only the light fields and keep the rest as the last view left it. The scene view files its
// objects in the object buffer and flushes it before the scene ends; the single-object views call
// the draw routines directly.
static visual_configuration_record reduced_defaults()
{
    visual_configuration_record c = default_visual_config;
    c.smoke_mode = 2;
    c.flags = visual_ground_in_clouds;
    return c;
}

visual_configuration_record single_object_visual_config = reduced_defaults();
int32_t approx_sector;

// The palette colours the views clear with; the palette fill writes 0 whatever they are.
static constexpr uint8_t infra_red_scene_clear = 0x02;
static constexpr uint8_t single_object_clear = 0xd0;
static constexpr int32_t infra_red_range = 8;   // sectors

static int32_t range_from_eye(int32_t x, int32_t y, int32_t z)
{
    // Subtracts as unsigned so that coordinates far apart wrap round; overflow in a signed
    // subtraction would be undefined.
    auto difference = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    };
    return get_approx_3d_range(difference(x, vp.x), difference(y, vp.y), difference(z, vp.z));
}

void draw_mfd_infra_red_3d_visual(const viewpoint* eye, const visual_configuration_record* config)
{
    clear_3d_viewport(infra_red_scene_clear);
    // The changes below are made to this copy, so the caller's configuration stays as it was.
    single_object_visual_config = *config;
    single_object_visual_config.visual_range = infra_red_range;
    single_object_visual_config.terrain_detail = 1;
    single_object_visual_config.object_textures = 2;
    // The complement is worked out as an int, hence the cast back to the width of the flags.
    single_object_visual_config.flags &= static_cast<uint16_t>(~(visual_ground_in_clouds | visual_shadows));
    // The eye is made before the configuration is installed, under the one drawn with last.
    initialise_3d_viewpoint(eye);
    set_3d_visual_configuration(&single_object_visual_config);
    // The eye argument is not read there; the scene uses the viewpoint made above.
    draw_3d_mfd_visual(eye);
}

// One pass over the culled rectangle: features everywhere, ground objects next to the eye.
static void scan_reduced_sectors()
{
    // Without a culled rectangle there is nothing to scan, and the sector limits below are not
    // used.
    if (!get_culled_sector_scan())
        return;
    get_terrain_coords();
    for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; dx++) {
        for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; dy++) {
            set_scan_sector(dx, dy);
            if (!get_sector_visibility())
                continue;
            // Set to 1 for a sector more than three away on either axis: (4, 0) gives 1 and (3, 3)
            // gives 0.
            approx_sector = std::abs(dx) > 3 || std::abs(dy) > 3;
            draw_features();
            if (std::abs(dx) <= 1 && std::abs(dy) <= 1)
                scan_ground_objects();
        }
        // Yields once for each dx column rather than for each sector.
        if (visual_configuration.flags & visual_yield)
            quick_yield();
    }
}

void draw_3d_mfd_visual(const viewpoint*)
{
    D3DBeginScene();
    initialise_object_buffer();
    single_object_visual_config.flags |= visual_reduced;
    const visual_configuration_record& c = visual_configuration;
    // The ground scan is left out when cloud_mode is nonzero and either the ground-in-clouds flag
    // is set or there is cloud cover. Mobile objects are scanned in every case.
    if (cloud_mode == 0 || (!(c.flags & visual_ground_in_clouds) && c.cloud_cover == 0))
        scan_reduced_sectors();
    for (int32_t dx = -1; dx <= 1; dx++)
        for (int32_t dy = -1; dy <= 1; dy++) {
            int32_t sx = vp_x_sector + dx, sy = vp_y_sector + dy;
            // Needed at the map's edges, as the index sx * 64 + sy would run into another sector's
            // list: (5, 64) gives 384, which is sector (6, 0).
            if (sx < 0 || sx >= map_sectors || sy < 0 || sy >= map_sectors)
                continue;
            // scan_mobile_objects takes no argument; it reads the sector from these two globals.
            x_sector = sx;
            y_sector = sy;
            scan_mobile_objects();
        }
    // Has to follow all the scans, which only file their objects, and come before the scene is
    // closed.
    flush_object_buffer();
    D3DEndScene();
}

// The single-object views' set-up: the light of the configuration, the eye, the colours.
static void set_up_single_object(const viewpoint* eye, const visual_configuration_record* config)
{
    clear_3d_viewport(single_object_clear);
    single_object_visual_config.light_heading = config->light_heading;
    single_object_visual_config.light_pitch = config->light_pitch;
    single_object_visual_config.light_level = config->light_level;
    // The configuration goes in before the eye is made, so the eye is set up under this view's own
    // settings, unlike in the infra-red scene.
    set_3d_visual_configuration(&single_object_visual_config);
    initialise_3d_viewpoint(eye);
    sort_infra_red_colours();
}

void draw_single_mobile_object_infra_red_3d_visual(const viewpoint* eye, object_3d_instance* instance,
                                                   const visual_configuration_record* config)
{
    set_up_single_object(eye, config);
    // Written into the caller's instance, where it remains after the draw; instance->world must
    // not be null.
    instance->range = range_from_eye(instance->world->x, instance->world->y, instance->world->z);
    draw_3d_object(instance);
}

void draw_single_ground_object_infra_red_3d_visual(const viewpoint* eye, const ground_object_entry* entry,
                                                   int32_t sx, int32_t sy,
                                                   const visual_configuration_record* config)
{
    set_up_single_object(eye, config);
    vec3d p = ground_object_position(entry, sx, sy);
    // draw_ground_object takes a buffer entry, so one is built by hand here, with every field not
    // set below left at zero.
    object_buffer_entry e{};
    e.type = object_ground;
    // The height is taken as 0, so the range is measured to ground level.
    e.range = range_from_eye(p.x, p.y, 0);
    e.data.ground.shape = ground_object_shape(entry);
    e.data.ground.x = p.x;
    e.data.ground.y = p.y;
    // Moves the field's value into the upper half of the 32-bit heading, so 0x4000 becomes
    // 0x40000000. The cast comes first so that the shift is done unsigned and cannot overflow an
    // int.
    e.data.ground.heading = static_cast<uint32_t>(ground_object_field_value(entry, ground_object_heading_field)) << 16;
    e.data.ground.value = ground_object_field_value(entry, ground_object_value_field);
    draw_ground_object(&e);
}

} // namespace skarn
