// source/radar/scanvol.cpp
#include "source/radar/scanvol.h"

#include <algorithm>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hudproj.h"
#include "source/models/model.h"

namespace skarn {

int32_t edge_min[map_sectors];
int32_t edge_max[map_sectors];
int32_t min_x;
int32_t max_x;
object_3d_instance* radar_sector_list[max_radar_sector_lists + 1];
radar_ground_target ground_target_list[max_radar_ground_targets];
int32_t number_of_ground_targets;

static constexpr int32_t sector_shift = 22;
static constexpr int32_t last_sector = map_sectors - 1;
static constexpr int32_t max_radar_pitch_offset = 70 * static_cast<int32_t>(angle_per_degree);

int32_t calculate_real_radar_pitch(int32_t elevation, int32_t reference)
{
    const binary_angle pitch = cockpit_display_values.pitch;
    const binary_angle world = reference == 1 ? static_cast<binary_angle>(elevation)
                                              : static_cast<binary_angle>(elevation) + pitch;
    // Held about the pitch as a signed offset, so that the limits do not wrap.
    const int32_t offset = static_cast<int32_t>(world - pitch);
    const int32_t held = std::clamp(offset, -max_radar_pitch_offset, max_radar_pitch_offset);
    return static_cast<int32_t>(pitch + static_cast<binary_angle>(held));
}

void find_out_which_map_sector_the_plane_is_in(int32_t* x, int32_t* y)
{
    *x = model_vp->x >> sector_shift;
    *y = model_vp->y >> sector_shift;
}

void scan_convert_radar_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // An edge along one column holds rows of the footprint too: where both of a corner's edges
    // run along its column, the corner's row is reached by no other edge.
    if (x0 == x1) {
        if (x0 >= 0 && x0 <= last_sector) {
            edge_min[x0] = std::min({edge_min[x0], y0, y1});
            edge_max[x0] = std::max({edge_max[x0], y0, y1});
        }
        return;
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // The running y of each column, y0 + (y1 - y0) (x - x0) / (x1 - x0), is formed exactly and
    // truncated towards zero: a float sum of the slope can fall a hair short of a whole row.
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    for (int32_t x = std::max(x0, 0); x <= x1 && x <= last_sector; x++) {
        const int64_t numerator = int64_t{y0} * dx + dy * (x - x0);
        const int32_t y = static_cast<int32_t>(numerator / dx);
        edge_min[x] = std::min(edge_min[x], y);
        edge_max[x] = std::max(edge_max[x], y);
    }
}

struct sector_point {
    int32_t x, y;
};

// A point (x, y) in sectors about the player whose bearing grows by the turn.
static sector_point turned_corner(int32_t x, int32_t y, binary_angle turn, int32_t sx, int32_t sy)
{
    calculate_rotation_point(&x, &y, 0, 0, 0u - turn);
    return {x + sx, y + sy};
}

void scan_convert_radar_cone(binary_angle azimuth, binary_angle, binary_angle half_width, int32_t range)
{
    const int32_t r = static_cast<int32_t>(range / static_cast<double>(world_units_per_nm) * radar_sectors_per_nm);
    int32_t sx;
    int32_t sy;
    find_out_which_map_sector_the_plane_is_in(&sx, &sy);
    const binary_angle b = cockpit_display_values.heading + azimuth;
    const sector_point c[5] = {
        turned_corner(-2, 0, b, sx, sy),
        turned_corner(2, 0, b, sx, sy),
        turned_corner(0, r, b + half_width, sx, sy),
        turned_corner(-2, r, b, sx, sy),
        turned_corner(-2, r, b - half_width, sx, sy),
    };

    min_x = c[0].x;
    max_x = c[0].x;
    for (const sector_point& p : c) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
    }
    min_x = std::max(min_x, 0);
    max_x = std::min(max_x, last_sector);
    for (int32_t x = min_x; x <= max_x; x++) {
        edge_min[x] = map_sectors;
        edge_max[x] = -1;
    }
    for (int32_t i = 0; i < 5; i++) {
        const sector_point& a = c[i];
        const sector_point& e = c[(i + 1) % 5];
        scan_convert_radar_edge(a.x, a.y, e.x, e.y);
    }
}

// The rows a column covers, cut to the map; empty when first > last.
static void column_rows(int32_t x, int32_t* first, int32_t* last)
{
    *first = std::max(edge_min[x], 0);
    *last = std::min(edge_max[x], last_sector);
}

int32_t get_radar_scan_objects(binary_angle azimuth, binary_angle elevation, int32_t reference,
                               binary_angle half_width, int32_t range, object_3d_instance*** out_list)
{
    const int32_t world_elevation = calculate_real_radar_pitch(static_cast<int32_t>(elevation), reference);
    scan_convert_radar_cone(azimuth, static_cast<binary_angle>(world_elevation), half_width, range);
    int32_t count = 0;
    for (int32_t x = min_x; x <= max_x; x++) {
        int32_t first;
        int32_t last;
        column_rows(x, &first, &last);
        for (int32_t y = first; y <= last; y++) {
            object_3d_instance* head = mobile_object_map[x * map_sectors + y];
            if (head)
                radar_sector_list[count++] = head;
        }
    }
    radar_sector_list[count] = nullptr;
    *out_list = radar_sector_list;
    return count;
}

// Takes the standing, sided, classed objects of one list until the candidates are full.
static void add_ground_candidates(ground_object_list list, int32_t sx, int32_t sy)
{
    for (int32_t i = 0; i < list.count && number_of_ground_targets < max_radar_ground_targets; i++) {
        ground_object_entry* e = &list.entries[i];
        const uint16_t flags = ground_object_flags(e);
        if ((flags & ground_object_destroyed) || ((flags >> 1) & 3) == 0)
            continue;
        const object_3d_header* header = find_3d_object_header(ground_object_shape(e));
        if (!header || header_word(header, header_target_class) == 0)
            continue;
        const vec3d at = ground_object_position(e, sx, sy);
        radar_ground_target& t = ground_target_list[number_of_ground_targets++];
        t.sector_x = sx;
        t.sector_y = sy;
        t.x = at.x;
        t.y = at.y;
        t.z = get_terrain_elevation(at.x, at.y);
        t.entry = e;
    }
}

int32_t get_radar_scan_objects_gnd_static_objects()
{
    number_of_ground_targets = 0;
    for (int32_t x = min_x; x <= max_x; x++) {
        int32_t first;
        int32_t last;
        column_rows(x, &first, &last);
        for (int32_t y = first; y <= last; y++) {
            add_ground_candidates(get_static_sector_list(x, y), x, y);
            add_ground_candidates(get_dynamic_sector_list(x, y), x, y);
            if (number_of_ground_targets == max_radar_ground_targets)
                return 1;
        }
    }
    return 1;
}

} // namespace skarn
