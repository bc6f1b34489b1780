// source/radar/radar_pending.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;
struct ground_object_entry;

// The radar control's state and the scan volume's sector search, which the two radar halves
// read. Stand-ins until the radar control and scan-volume units land beside them; these names
// then move to those units and this file goes.
extern int32_t current_radar_status;    // 0 off, 1 standby, 2 switching on, 3 warming up, 4 operating
extern int32_t current_radar_mode;      // 0-9, 11
extern int32_t radar_on;
extern int32_t air_radar_active, ground_radar_active;

// The beam's world elevation: reference 1 the elevation as given, else plus the aircraft pitch;
// held to the pitch +-70 degrees.
int32_t calculate_real_radar_pitch(int32_t elevation, int32_t reference);

// The mobile-object list heads of the sectors under the beam, null-ended, through out_list;
// returns their number. The stand-in takes every sector within the range (and two more) of the
// player's.
constexpr int32_t max_radar_sector_lists = 4096;
int32_t get_radar_scan_objects(int32_t azimuth, int32_t elevation, int32_t reference, int32_t half_width,
                               int32_t range, object_3d_instance*** out_list);

// The ground candidates of the previous call's sectors.
struct radar_ground_target {
    int32_t sector_x, sector_y;
    int32_t x, y, z;
    ground_object_entry* entry;
};
constexpr int32_t max_radar_ground_targets = 512;
extern radar_ground_target ground_target_list[max_radar_ground_targets];
extern int32_t number_of_ground_targets;
int32_t get_radar_scan_objects_gnd_static_objects();

} // namespace skarn
