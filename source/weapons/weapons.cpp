// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

#include <cstring>

#include "source/calllog.h"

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

void release_target_sanely(target_handle* handle)
{
    if (!handle || handle->type == target_kind_mobile_object)
        return;
    std::memset(handle, 0, sizeof(*handle));
}

void display_target_debug(target_handle*) {}

int32_t current_weapon;
int32_t armed;
int32_t currently_armed_pod = -1;
int32_t first_time_random_message_played;
int32_t wait_for_space_bar_release;

void blow_up_mobile_object(object_3d_instance*, int32_t) { note_call("blow_up_mobile_object"); }

void initialise_weapons() { note_call("initialise_weapons"); }
void reinitialise_skarn_weapons() { note_call("reinitialise_skarn_weapons"); }
void initialise_static_objects() { note_call("initialise_static_objects"); }
void update_weapons() { note_call("update_weapons"); }
void update_chaff_flares() { note_call("update_chaff_flares"); }
void register_weapons_keys() { note_call("register_weapons_keys"); }
void restore_morv_weapons() { note_call("restore_morv_weapons"); }
void store_morv_weapons() { note_call("store_morv_weapons"); }
void find_laser_objects() { note_call("find_laser_objects"); }
void init_recon_data() { note_call("init_recon_data"); }
void init_mine_waypoints() { note_call("init_mine_waypoints"); }

} // namespace skarn
