// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/dweapons.h"
#include "source/drone/humans.h"
#include "source/gameplay/gameplay.h"
#include "source/models/model.h"

namespace skarn {

int32_t smoke_density = 3;
int32_t smoke_lifetime = 600;
int32_t auto_master_arm;
int32_t infinite_weapons;
int32_t invulnerable;
int32_t global_laser_timeout;

int32_t weapon_launch_overspeed;
int32_t vek_pod_object_numbers[vek_pod_object_slots];
vek_sensor_record vek_sensors[vek_pod_stations];

double get_current_payload_weight() { return 0.0; }

int32_t is_sensor_fitted(int32_t type)
{
    for (const vek_sensor_record& s : vek_sensors)
        if (s.type == type)
            return 1;
    return 0;
}

int32_t lantirn_fitted;
int32_t jettison_detected;

hardpoint_stores vek_weapons[vek_hardpoints + 1];
// The pylons by type: the 3D shape and the stores it carries.
pylon_data pylons_data[pylon_types] = {{0, 1},    {2091, 1}, {2093, 1}, {2095, 1},
                                       {2097, 2}, {2099, 3}, {2100, 6}, {2103, 2}};
// The sensor pods by type (6 and 7 the fuel tanks).
sensor_data sensors_data[sensor_types] = {{0}, {1181}, {1473}, {1469}, {1471}, {1437}, {1437}, {1439}};
// How the stores the aircraft carries are shown: the gun pod with its muzzle flash place, the
// two air-to-air missiles, a rocket pod, a bomb and the laser-guided bomb with its fins.
vek_weapon_shape vek_weapon_shapes[vek_weapon_types] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {1446, 0, 0, 1},    // 22 gun pod
    {0, 1447, 0, 0},    // 23 AIM-9M
    {0, 1448, 0, 0},    // 24 AMRAAM
    {1452, 0, 0, 0},    // 25 rockets
    {}, {}, {}, {},
    {0, 1451, 0, 0},    // 30 MK-82
    {},
    {0, 1449, 1450, 1}, // 32 GBU-12
};
// Where each hardpoint's pylon sits among the aircraft's sub-objects: the gun in the gear
// body's gun bay, hardpoints 5, 6 and 7 under the fuselage, the others under the wings.
hardpoint_map_entry vek_hardpoint_map[vek_hardpoints + 1] = {
    {3, {0, 3, 0}}, {2, {11, 2, 0}}, {2, {11, 3, 0}}, {2, {11, 4, 0}}, {2, {11, 5, 0}}, {1, {5, 0, 0}},
    {1, {1, 0, 0}}, {1, {9, 0, 0}},  {2, {12, 0, 0}}, {2, {12, 1, 0}}, {2, {12, 2, 0}}, {2, {12, 9, 0}},
};
int32_t vek_rounds[vek_hardpoints + 1][vek_store_positions];
int32_t cannon_pod_fired_last_round;
target_handle* current_target;

int32_t vek_rounds_left(int32_t hardpoint, int32_t position)
{
    if (hardpoint < 1 || hardpoint > vek_hardpoints || position < 0 || position >= vek_store_positions) return 0;
    return vek_rounds[hardpoint][position];
}

void kill_3d_instance(object_3d_instance*, int32_t) { note_call("kill_3d_instance"); }
void kill_ground_object(ground_object_entry*, const vec3d*, int32_t) { note_call("kill_ground_object"); }

int32_t close_enough_for_successful_landing(int32_t x, int32_t y, waypoint_record* waypoint)
{
    if (!waypoint) {
        debug_log_fatal_short("could not find last waypoint");
        return 0;
    }
    int32_t side = get_gameplay_side(x, y);
    if (side != 1 && side != 3) return 0;
    int32_t surface = get_surface_type(x, y);
    if (surface == 4 || surface == 6 || surface == 7) return 1;
    return surface == 3 && skarn_on_carrier ? 1 : 0;
}
int32_t is_lantirn_fitted() { return lantirn_fitted; }

target_handle target_slot_data[target_slots];

target_handle* designate_fixed_point_target(const int32_t position[3])
{
    for (target_handle& slot : target_slot_data) {
        if (slot.type != target_kind_none)
            continue;
        slot = target_handle{};
        slot.type = target_kind_fixed_point;
        slot.position[0] = position[0];
        slot.position[1] = position[1];
        slot.position[2] = position[2];
        return &slot;
    }
    debug_log_fatal_long("No target slots left", "\\source\\weapons\\weapons", __LINE__);
    return nullptr;
}

void release_target_sanely(target_handle* handle)
{
    if (!handle || handle->type == target_kind_mobile_object)
        return;
    std::memset(handle, 0, sizeof(*handle));
}

void display_target_debug(target_handle*) {}

weapon_data_record weapons_data[weapon_name_count];

int32_t get_target_classification(target_handle* handle)
{
    if (!handle)
        return 0;
    if (handle->classification)
        return handle->classification;
    int32_t c = 0;
    if (handle->type == target_kind_mobile_object && handle->object) {
        auto* object = static_cast<object_3d_instance*>(handle->object);
        auto* drone = (object->flags & instance_drone_object) ? static_cast<drone_record*>(object->owner) : nullptr;
        if (drone)
            c = drone->drone_class == 1 || drone->drone_class == 2 ? 2 : 1;
    } else if (handle->type == target_kind_fixed_point) {
        c = handle->position[2] != get_terrain_elevation(handle->position[0], handle->position[1]) ? 2 : 1;
    } else if (handle->type == target_kind_ground_object) {
        c = 1;
    }
    handle->classification = c;
    return c;
}

static const char weapons_path[] = "\\source\\weapons\\weapons";

static object_3d_instance* mobile_target(target_handle* handle)
{
    if (!handle || handle->type == target_kind_none)
        debug_log_fatal_long("%s", weapons_path, __LINE__, "Trying to get data on target of unknown type");
    if (!handle)
        return nullptr;
    return handle->type == target_kind_mobile_object ? static_cast<object_3d_instance*>(handle->object) : nullptr;
}

static drone_record* drone_of(object_3d_instance* object)
{
    return object && (object->flags & instance_drone_object) ? static_cast<drone_record*>(object->owner) : nullptr;
}

int32_t get_target_position(target_handle* handle, int32_t out_position[3])
{
    if (!handle || handle->type < target_kind_ground_object || handle->type > target_kind_fixed_point)
        debug_log_fatal_long("Trying to get data on target of illegal (%d) type", weapons_path, __LINE__,
                             handle ? handle->type : 0);
    if (!handle)
        return 0;
    object_3d_instance* object = mobile_target(handle);
    if (object && object->world) {
        out_position[0] = object->world->x;
        out_position[1] = object->world->y;
        out_position[2] = object->world->z;
        return 1;
    }
    out_position[0] = handle->position[0];
    out_position[1] = handle->position[1];
    out_position[2] = handle->type == target_kind_ground_object ? 0 : handle->position[2];
    return 1;
}

int32_t get_target_heading_vector(target_handle* handle, int32_t out_vector[3])
{
    object_3d_instance* object = mobile_target(handle);
    if (object && object->world) {
        out_vector[0] = object->world->matrix[3];
        out_vector[1] = object->world->matrix[4];
        out_vector[2] = object->world->matrix[5];
        return 1;
    }
    if (!handle)
        return 0;
    out_vector[0] = 0;
    out_vector[1] = 0x7FFFFFFF;
    out_vector[2] = 0;
    return 1;
}

int32_t get_target_speed(target_handle* handle)
{
    drone_record* drone = drone_of(mobile_target(handle));
    return drone ? get_drone_speed(drone) : 0;
}

int32_t current_weapon;
int32_t armed;
int32_t currently_armed_pod = -1;
int32_t first_time_random_message_played;
int32_t wait_for_space_bar_release;

void blow_up_mobile_object(object_3d_instance* object, int32_t)
{
    char at[64] = "";
    if (object && object->world)
        std::snprintf(at, sizeof(at), "%d %d %d", object->world->x, object->world->y, object->world->z);
    note_call("blow_up_mobile_object", at);
}

void initialise_weapons()
{
    note_call("initialise_weapons");
    // Designations of the last flight are gone.
    std::memset(target_slot_data, 0, sizeof(target_slot_data));
}
void initialise_weapon_data() { note_call("initialise_weapon_data"); }
void initialise_pylon_data() { note_call("initialise_pylon_data"); }
void initialise_sensor_data() { note_call("initialise_sensor_data"); }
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

const char* const weapon_names[weapon_name_count] = {
    "Unarmed", "Chain Gun", "AGM-114A", "AGM-114B", "HydraM255", "HydraM261", "Stinger", "Flare", "Chaff",
    "R60 AAM", "UPK23/250", "KMGU", "FAB500", "FAB250", "OFAB250", "FAE500", "S8", "S5", "9M114",
    "TurretGun", "!!Erf!!", "GUN", "GEPOD", "AIM-9M", "AMRAAM", "M151 HE", "M247 AT", "AGM-65E", "AGM-65F",
    "CBU-15", "MK-82", "MK82 RET", "GBU-12", "MK-83", "MK83 RET", "GBU-16", "MK-83J", "MK-84", "GBU-10",
    "MK-84J", "CBU-87B", "CBU-89B", "AGM-88A", "!!Erf!!", "HP", "SLAM", "AGM-154A", "AGM-154B", "!!Erf!!",
    "CBU-97B", "CBU-97B2", "PG7 rocket", "!!Erf!!", "DSHK Machine gun", "AK47", "Mortar", "M47 Dragon",
    "!!Erf!!", "Tank Gun", "MLRS", "!!Erf!!", "AAA", "SAM-Radar", "SSM", "!!Erf!!", "Artillery", "Bomb",
    "L.G.Bomb", "Cannon", "AntiTank", "ZSU23-AAA", "M163-AAA", "SA9-SAM", "SA6-SAM", "M48-SAM", "Patriot",
    "Rapier", "SA8-SAM", "SA13-SAM", "D30 Shell", "Sparrow AAM", "R27 AAM", "R73 AAM", "R60 AAM",
    "155mm Howitzer", "MiniGun", "Styx SSM", "Standard SAM", "Harpoon SSM", "SA7-SAM", "!!Erf!!", "!!Erf!!",
    "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!",
    "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!",
    "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!",
    "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!", "!!Erf!!",
};

void kill_remote_3d_instance(object_3d_instance* object, drone_record* killer)
{
    if (!object || !object->owner || !(object->flags & instance_drone_object))
        return;
    auto* drone = static_cast<drone_record*>(object->owner);
    if (drone->object.flags & instance_destroyed)
        return;
    if (is_human_shape(drone->object.shape))
        kill_human_drone(drone, killer);
    else
        kill_drone(drone);
}

static int32_t landed_marker;
weapon_round* const shot_refused = reinterpret_cast<weapon_round*>(intptr_t{-1});
weapon_round* const shot_landed = reinterpret_cast<weapon_round*>(&landed_marker);
int32_t shots_at_aircraft, last_shot_weapon;

weapon_round* shoot_at_aircraft(target_handle*, target_handle* target, int32_t weapon, drone_record*)
{
    note_call("shoot_at_aircraft");
    if (!target)
        return shot_refused;
    shots_at_aircraft++;
    last_shot_weapon = weapon;
    return shot_landed;
}

} // namespace skarn
