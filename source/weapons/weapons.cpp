// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

namespace skarn {

int32_t smoke_density = 3;
int32_t smoke_lifetime = 600;
int32_t auto_master_arm;
int32_t infinite_weapons;
int32_t invulnerable;

int32_t weapon_launch_overspeed;
int32_t vek_pod_object_numbers[vek_pod_object_slots];
vek_sensor_record vek_sensors[vek_pod_stations];

double get_current_payload_weight() { return 0.0; }

} // namespace skarn
