// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

#include <cstring>

namespace skarn {

int32_t smoke_density = 3;
int32_t smoke_lifetime = 600;
int32_t auto_master_arm;
int32_t infinite_weapons;
int32_t invulnerable;

int32_t weapon_launch_overspeed;
int32_t vek_pod_object_numbers[vek_pod_object_slots];

double get_current_payload_weight() { return 0.0; }

void release_target_sanely(target_handle* handle)
{
    if (!handle || handle->type == target_kind_mobile_object)
        return;
    std::memset(handle, 0, sizeof(*handle));
}

void display_target_debug(target_handle*) {}

} // namespace skarn
