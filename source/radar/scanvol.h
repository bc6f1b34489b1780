// source/radar/scanvol.h
#pragma once
#include <cstdint>

#include "library/3dvisual/mobile.h"
#include "library/maths/trig.h"

namespace skarn {

struct ground_object_entry;

// ---- The radar's scan volume ----------------------------------------------------------------------
// Both radar halves look for contacts only in the map sectors under the beam. A beam (azimuth
// from the heading, half-width, range) becomes a five-cornered footprint in sector coordinates
// about the player's sector, scan-converted into a row span per sector column.

// The footprint of the last scan conversion: rows edge_min .. edge_max of each column from
// min_x to max_x (a column with edge_min above edge_max covers nothing; the rows
// are cut to 0 .. 63 when used). min_x above max_x: nothing at all.
extern int32_t edge_min[map_sectors];
extern int32_t edge_max[map_sectors];
extern int32_t min_x;
extern int32_t max_x;

// The sector lists under the beam: the mobile-object list head of every covered sector whose
// list is not empty, column by column, rows ascending, ended by a null.
constexpr int32_t max_radar_sector_lists = map_sectors * map_sectors;
extern object_3d_instance* radar_sector_list[max_radar_sector_lists + 1];

// The ground objects under the beam, with their sectors and world positions (on the terrain).
struct radar_ground_target {
    int32_t sector_x, sector_y;
    int32_t x, y, z;
    ground_object_entry* entry;
};
constexpr int32_t max_radar_ground_targets = 512;
extern radar_ground_target ground_target_list[max_radar_ground_targets];
extern int32_t number_of_ground_targets;

// Sectors per nautical mile of range, and a nautical mile in world units.
constexpr double radar_sectors_per_nm = 0.370849609375;
constexpr int32_t world_units_per_nm = 1555456;

// The beam's world elevation (binary angles held as signed words): with reference 1 as given,
// otherwise relative to the aircraft pitch; either way held within 70 degrees of the pitch.
int32_t calculate_real_radar_pitch(int32_t elevation, int32_t reference);

// The player's sector: the position >> 22 on x and y.
void find_out_which_map_sector_the_plane_is_in(int32_t* x, int32_t* y);

// Builds the footprint of a beam (range in world units) from the player's sector and heading.
void scan_convert_radar_cone(binary_angle azimuth, binary_angle elevation, binary_angle half_width, int32_t range);
// Lowers edge_min and raises edge_max of the columns one edge of the footprint crosses.
void scan_convert_radar_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Scan-converts the beam and hands back radar_sector_list through out_list; returns the number
// of lists. The elevation only goes through calculate_real_radar_pitch.
int32_t get_radar_scan_objects(binary_angle azimuth, binary_angle elevation, int32_t reference,
                               binary_angle half_width, int32_t range, object_3d_instance*** out_list);
// The ground objects of the last footprint's sectors, static list first, then the dynamic one:
// those standing, on a side and of a shape with a target class, at most 512. Returns 1.
int32_t get_radar_scan_objects_gnd_static_objects();

} // namespace skarn
