// source/radar/radar_pending.cpp
#include "source/radar/radar_pending.h"

#include <algorithm>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/models/model.h"

namespace skarn {

// Collects what lies around the aircraft for the radar to examine: lists of mobile objects by map
// sector, and a flat list of ground targets. The mobile search fixes the square of sectors, and
// the ground search reuses it, so they must be called in that order.
int32_t current_radar_status;
int32_t current_radar_mode;
int32_t radar_on;
int32_t air_radar_active, ground_radar_active;

radar_ground_target ground_target_list[max_radar_ground_targets];
int32_t number_of_ground_targets;

// The extra slot holds the closing null. The fill loop does not check the size, so the maximum
// must cover every sector of the largest square.
static object_3d_instance* sector_lists[max_radar_sector_lists + 1];
static int32_t covered_min_x, covered_max_x, covered_min_y, covered_max_y;

// Reference 1 means the elevation is already a world angle; otherwise the pitch is added. The
// limit is 70 degrees either side of the nose, not the horizon: at pitch 10, a relative 75 gives
// 85 and is cut to 80.
int32_t calculate_real_radar_pitch(int32_t elevation, int32_t reference)
{
    const int32_t pitch = static_cast<int32_t>(cockpit_display_values.pitch);
    const int64_t limit = 70 * int64_t{angle_per_degree};
    int64_t world = reference == 1 ? elevation : int64_t{elevation} + pitch;
    return static_cast<int32_t>(std::clamp(world, pitch - limit, pitch + limit));
}

int32_t get_radar_scan_objects(int32_t, int32_t, int32_t, int32_t, int32_t range, object_3d_instance*** out_list)
{
    // The division is whole-number: a quotient of 40 gives 14.8, cut to 14, plus 2 is 16 sectors
    // each way.
    const int32_t reach = static_cast<int32_t>(range / 1555456 * 0.370849609375) + 2;
    const int32_t px = model_vp->x >> 22, py = model_vp->y >> 22;
    covered_min_x = std::max(0, px - reach);
    covered_max_x = std::min(map_sectors - 1, px + reach);
    covered_min_y = std::max(0, py - reach);
    covered_max_y = std::min(map_sectors - 1, py + reach);
    int32_t n = 0;
    for (int32_t x = covered_min_x; x <= covered_max_x; x++)
        for (int32_t y = covered_min_y; y <= covered_max_y; y++)
            if (object_3d_instance* head = mobile_object_map[x * map_sectors + y])
                sector_lists[n++] = head;
    sector_lists[n] = nullptr;
    *out_list = sector_lists;
    // Counts non-empty sectors, not objects.
    return n;
}

int32_t get_radar_scan_objects_gnd_static_objects()
{
    number_of_ground_targets = 0;
    for (int32_t x = covered_min_x; x <= covered_max_x; x++)
        for (int32_t y = covered_min_y; y <= covered_max_y; y++)
            for (ground_object_list list : {get_static_sector_list(x, y), get_dynamic_sector_list(x, y)})
                for (int32_t i = 0; i < list.count; i++) {
                    ground_object_entry* e = &list.entries[i];
                    const uint16_t flags = ground_object_flags(e);
                    if ((flags & ground_object_destroyed) || !(flags & 6) || !ground_object_shape(e))
                        continue;
                    // A full list ends the search quietly, so sectors with higher x are the ones
                    // left out.
                    if (number_of_ground_targets == max_radar_ground_targets)
                        return 1;
                    vec3d p = ground_object_position(e, x, y);
                    ground_target_list[number_of_ground_targets++] = {x, y, p.x, p.y,
                                                                      get_terrain_elevation(p.x, p.y), e};
                }
    return 1;
}

} // namespace skarn
