// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/forces.h"
#include "source/gameloop.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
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

static uint32_t weapon_random = 1;
int32_t user_damage_seed;

int32_t current_weapon;
int32_t armed;
int32_t currently_armed_pod = -1;
int32_t first_time_random_message_played;
int32_t wait_for_space_bar_release;

void initialise_weapons()
{
    note_call("initialise_weapons");
    user_damage_seed = static_cast<int32_t>(two_step_shared_random());
    weapon_random = 1;
    // The rounds of the last flight are gone; each designation is its owner's to release.
    initialise_rounds();
    last_round = nullptr;
}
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

weapon_round* shoot_at_aircraft_result;

weapon_round* shoot_at_aircraft(target_handle*, target_handle* target, int32_t weapon, drone_record*)
{
    char detail[32];
    std::snprintf(detail, sizeof(detail), "weapon %d", weapon);
    note_call("shoot_at_aircraft", detail);
    if (!target)
        return shot_refused;
    shots_at_aircraft++;
    last_shot_weapon = weapon;
    return shoot_at_aircraft_result;
}

weapon_round* shoot_unguided_result;
int32_t shots_at_ground, last_ground_shot_weapon;

weapon_round* shoot_unguided_weapon_at_ground_mobile_object(target_handle*, target_handle* target, int32_t weapon,
                                                            drone_record*)
{
    char detail[32];
    std::snprintf(detail, sizeof(detail), "weapon %d", weapon);
    note_call("shoot_unguided_weapon_at_ground_mobile_object", detail);
    if (!target)
        return shot_refused;
    shots_at_ground++;
    last_ground_shot_weapon = weapon;
    return shoot_unguided_result;
}

void notify_iti_missile_destroyed(weapon_round*) { note_call("notify_iti_missile_destroyed"); }

// ---- Timing, chance and sight --------------------------------------------------------------------

int32_t get_weapon_random() { return static_cast<int32_t>(advance_owner_random(&weapon_random)); }
int32_t get_weapon_random_seed() { return static_cast<int32_t>(weapon_random); }
void set_weapon_random_seed(int32_t value) { weapon_random = static_cast<uint32_t>(value); }

int64_t weapon_fire_interval(int32_t weapon, int32_t count)
{
    if (weapon <= 0 || weapon >= weapon_types)
        return 0;
    const weapon_record& w = weapons_data[weapon];
    int64_t interval = w.fire_interval;
    if (w.flags & 1) {
        int64_t burst = int64_t{w.burst_length} * get_forces_burst_size_modifier() / 100;
        if (burst < 1)
            burst = 1;
        if (count % burst == 0)
            interval = w.burst_interval;
    }
    return interval * get_forces_fire_interval_modifier() / 100;
}

int32_t fire_randomiser(int32_t weapon, int32_t count, target_handle*)
{
    int64_t base = weapon_fire_interval(weapon, count);
    int64_t spread = base / 2;
    if (spread > 0)
        base += get_weapon_random() % (spread + 1);
    return static_cast<int32_t>(base);
}

int32_t aquire_randomiser(int32_t side)
{
    int32_t base = side == 1 ? forces_info[9].base_acquire_time : get_forces_base_acquire_time();
    return base + get_weapon_random() % 1000;
}

int32_t laser_designation_state;

int32_t get_laser_designation_state() { return laser_designation_state; }

} // namespace skarn
