// source/weapons/weapons.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t smoke_density;       // 1 minimum, 2 medium, 3 maximum
extern int32_t smoke_lifetime;      // 400 or 600
extern int32_t auto_master_arm;
// The flight's cheat switches of training and quick start.
extern int32_t infinite_weapons;
extern int32_t invulnerable;

// Set while a release was refused for overspeed.
extern int32_t weapon_launch_overspeed;
// The 3D objects of the stores and pods fitted, the variable list of the player's aircraft.
constexpr int32_t vek_pod_object_slots = 192;
extern int32_t vek_pod_object_numbers[vek_pod_object_slots];
// The five pod stations; the first int of each is the type fitted there (6 a small external
// fuel tank, 7 a large one). The stores system fills them; until then the tests do.
struct vek_sensor_record {
    int32_t type;
};
constexpr int32_t vek_pod_stations = 5;
extern vek_sensor_record vek_sensors[vek_pod_stations];
// The payload's present weight, lb; none until the stores are loaded.
double get_current_payload_weight();

} // namespace skarn
