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
weapon_round weapon_rounds[max_weapon_rounds];
static uint32_t weapon_random_seed = 1;
static void fill_weapon_data();

static target_handle* designate_target(int32_t kind, void* object, const int32_t position[3])
{
    for (target_handle& slot : target_slot_data) {
        if (slot.type != target_kind_none)
            continue;
        slot = target_handle{};
        slot.type = kind;
        slot.object = object;
        slot.position[0] = position[0];
        slot.position[1] = position[1];
        slot.position[2] = position[2];
        return &slot;
    }
    debug_log_fatal_long("No target slots left", "\\source\\weapons\\weapons", __LINE__);
    return nullptr;
}

target_handle* designate_fixed_point_target(const int32_t position[3])
{
    return designate_target(target_kind_fixed_point, nullptr, position);
}

target_handle* designate_ground_target(void* ground_object, const int32_t position[3])
{
    return designate_target(target_kind_ground_object, ground_object, position);
}

static bool in_handle_pool(const target_handle* handle)
{
    return handle >= &target_slot_data[0] && handle < &target_slot_data[target_slots];
}

void release_target_sanely(target_handle* handle)
{
    if (!handle)
        return;
    // A drone's own handle lives in its record; only a designated one is freed.
    if (handle->type == target_kind_mobile_object && !in_handle_pool(handle))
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
        else if (round_of_object(object))
            c = 2;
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
    object_3d_instance* object = mobile_target(handle);
    if (drone_record* drone = drone_of(object))
        return get_drone_speed(drone);
    weapon_round* round = round_of_object(object);
    return round ? round->speed : 0;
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
    // Designations and rounds of the last flight are gone.
    std::memset(target_slot_data, 0, sizeof(target_slot_data));
    weapon_random_seed = 1;
    for (weapon_round& r : weapon_rounds)
        r.in_use = 0;
}
void initialise_weapon_data()
{
    note_call("initialise_weapon_data");
    fill_weapon_data();
}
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

// ---- Weapon data ---------------------------------------------------------------------------------
// Our own values by kind for every weapon type the drone headers name; ranges in world units
// (1/256 ft), speeds in 1/256 ft per second, intervals in ticks.

constexpr int32_t ft = 256;

struct weapon_kind_row {
    int32_t round_class, guidance;
    uint8_t flags;
    int32_t burst_size;
    uint8_t kind;
    int32_t burst_interval, fire_interval;
    int32_t min_range, max_range, max_speed, launch_speed, spread, pod_value, release_value;
    std::initializer_list<int32_t> types;
};

// Guns and cannon fire in bursts and need not wait for their last round; rockets come in pods of
// two; bombs and shells fall ballistically (bombs of kind 6); missiles are guided, by radar (2)
// or infrared (3), their kind byte the same; laser-guided bombs release within 30 degrees.
static const weapon_kind_row weapon_kind_rows[] = {
    {1, 0, 3, 10, 1, 200, 10, 0, 4000 * ft, 3000 * ft, 3000 * ft, 16, 0, 0, {1, 19, 21, 53, 54, 68, 85}},
    {1, 0, 3, 20, 1, 150, 8, 0, 9000 * ft, 3000 * ft, 3000 * ft, 32, 0, 0, {10, 22, 61, 70}},
    {5, 0, 2, 0, 4, 0, 60, 1000 * ft, 12000 * ft, 2000 * ft, 0, 0, 0, 0, {4, 5, 16, 17, 51, 52}},
    {4, 0, 2, 0, 4, 0, 80, 1000 * ft, 8000 * ft, 2000 * ft, 0, 0, 1, 0, {57}},
    {2, 3, 0, 0, 3, 0, 600, 1000 * ft, 30000 * ft, 2500 * ft, 300 * ft, 0, 0, 0, {6, 9, 23, 72, 78, 82, 83, 89}},
    {2, 2, 0, 0, 2, 0, 800, 3000 * ft, 100000 * ft, 3000 * ft, 300 * ft, 0, 0, 0,
     {24, 62, 73, 74, 75, 76, 77, 80, 81, 87, 90, 91}},
    {2, 0, 0, 0, 4, 0, 600, 2000 * ft, 40000 * ft, 1500 * ft, 0, 0, 0, 0, {2, 3, 18, 27, 28, 42, 45, 56, 69}},
    {2, 0, 0, 0, 8, 0, 3000, 10000 * ft, 200000 * ft, 1000 * ft, 0, 0, 0, 0, {63, 86, 88}},
    {3, 0, 0, 0, 6, 0, 100, 0, 8000 * ft, 800 * ft, 0, 64, 0, 0, {12, 13, 14, 15, 29, 30, 33, 37, 40, 41, 49, 50, 66}},
    {3, 0, 0, 0, 8, 0, 1200, 3000 * ft, 60000 * ft, 2000 * ft, 0, 256, 0, 0, {55, 58, 59, 60, 64, 65, 79, 84}},
    {2, 0, 0, 0, 6, 0, 200, 0, 30000 * ft, 800 * ft, 0, 0, 0, 357913941, {32, 35, 38, 67}},
    {1, 0, 2, 0, 0, 0, 100, 0, 0, 200 * ft, 0, 0, 0, 0, {7}},      // flares, 0.5 s apart
    {1, 0, 2, 0, 0, 0, 200, 0, 0, 200 * ft, 0, 0, 0, 0, {8}},      // chaff, 1 s apart
};

static void fill_weapon_data()
{
    for (const weapon_kind_row& r : weapon_kind_rows)
        for (int32_t type : r.types)
            weapons_data[type] = {r.round_class, r.guidance, r.flags, r.burst_size, r.kind, r.burst_interval,
                                  r.fire_interval, r.min_range, r.max_range, r.max_speed, r.launch_speed,
                                  r.spread, r.pod_value, r.release_value};
}

// The rows are there from the start, as the start-up builds them before any flight.
[[maybe_unused]] static const bool weapon_data_filled = (fill_weapon_data(), true);

// ---- Rounds --------------------------------------------------------------------------------------

int32_t construct_guided_weapon_fails;

weapon_round* round_of_object(const void* object)
{
    auto* p = static_cast<const char*>(object);
    auto* first = reinterpret_cast<const char*>(&weapon_rounds[0]);
    auto* end = reinterpret_cast<const char*>(&weapon_rounds[max_weapon_rounds]);
    if (!p || p < first || p >= end)
        return nullptr;
    weapon_round* round = &weapon_rounds[(p - first) / static_cast<ptrdiff_t>(sizeof(weapon_round))];
    return &round->object == object ? round : nullptr;
}

void destroy_round(weapon_round* round)
{
    if (!round || !round->in_use)
        return;
    if (round->drone)
        notify_drone_round_destroyed(round->drone, round);
    round->in_use = 0;
}

static weapon_round* new_round(int32_t weapon, const viewpoint* launch, target_handle* launcher, drone_record* drone)
{
    weapon_round* round = nullptr;
    for (weapon_round& r : weapon_rounds)
        if (!r.in_use) {
            round = &r;
            break;
        }
    if (!round) {
        round = &weapon_rounds[0];
        for (weapon_round& r : weapon_rounds)
            if (r.launch_time - round->launch_time < 0)
                round = &r;
        destroy_round(round);
    }
    *round = weapon_round{};
    round->object.owner = round;
    round->object.world = &round->position;
    if (launch)
        round->position = *launch;
    round->weapon_type = weapon;
    const weapon_data_record* w = weapon > 0 && weapon < weapon_name_count ? &weapons_data[weapon] : nullptr;
    int64_t speed = w ? int64_t{w->max_speed} : 0;
    if (drone)
        speed += get_drone_speed(drone);
    round->speed = static_cast<int32_t>(speed > INT32_MAX ? INT32_MAX : speed);
    round->launcher = launcher;
    round->drone = drone;
    round->launch_time = game_clock_time;
    round->flame = 1;
    round->in_use = 1;
    char detail[48];
    std::snprintf(detail, sizeof(detail), "weapon %d", weapon);
    note_call("construct_weapon", detail);
    return round;
}

static const viewpoint* launcher_viewpoint(target_handle* launcher)
{
    if (!launcher || launcher->type != target_kind_mobile_object || !launcher->object)
        return nullptr;
    return static_cast<object_3d_instance*>(launcher->object)->world;
}

weapon_round* construct_balistic_weapon(int32_t weapon, const vec3d* aim, target_handle* launcher)
{
    drone_record* drone = get_target_as_drone_func(launcher);
    weapon_round* round = new_round(weapon, launcher_viewpoint(launcher), launcher, drone);
    if (aim) {
        round->aim[0] = aim->x;
        round->aim[1] = aim->y;
        round->aim[2] = aim->z;
    }
    return round;
}

weapon_round* construct_guided_weapon(int32_t weapon, const viewpoint* launch, target_handle* launcher,
                                      target_handle* designator, target_handle* target, drone_record* drone)
{
    if (construct_guided_weapon_fails)
        return nullptr;
    weapon_round* round = new_round(weapon, launch, launcher, drone);
    round->designator = designator;
    round->target = target;
    return round;
}

weapon_round* construct_simple_weapon(int32_t weapon, const viewpoint* launch, target_handle* launcher,
                                      int32_t pod_value, drone_record* drone)
{
    weapon_round* round = new_round(weapon, launch, launcher, drone);
    round->pod_value = pod_value;
    return round;
}

void notify_iti_missile_destroyed(weapon_round*) { note_call("notify_iti_missile_destroyed"); }

weapon_round* launch_round(weapon_round* round)
{
    if (round)
        round->launch_time = game_clock_time;
    return round;
}

void remove_a_flame(weapon_round* round)
{
    if (round)
        round->flame = 0;
}

// ---- Timing, chance and sight --------------------------------------------------------------------

int32_t get_weapon_random()
{
    return lcg_random(&weapon_random_seed);
}

int64_t weapon_fire_interval(int32_t weapon, int32_t count)
{
    if (weapon <= 0 || weapon >= weapon_name_count)
        return 0;
    const weapon_data_record& w = weapons_data[weapon];
    int64_t interval = w.fire_interval;
    if (w.flags & 1) {
        int64_t burst = int64_t{w.burst_size} * get_forces_burst_size_modifier() / 100;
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
int32_t line_of_sight_result = 1;

int32_t get_laser_designation_state() { return laser_designation_state; }
int32_t line_of_sight_on_target(target_handle*, target_handle*) { return line_of_sight_result; }

int32_t object_is_radar(int32_t shape)
{
    return shape == 46 || shape == 77 || shape == 111 || shape == 328 || shape == 526;
}

// ---- Target readers ------------------------------------------------------------------------------

drone_record* get_target_as_drone_func(target_handle* handle)
{
    if (!handle || handle->type != target_kind_mobile_object)
        return nullptr;
    return drone_of(static_cast<object_3d_instance*>(handle->object));
}

int32_t get_target_object_number(target_handle* handle)
{
    object_3d_instance* object = mobile_target(handle);
    return object ? object->shape : 0;
}

const vec3d* get_target_pos(target_handle* handle)
{
    object_3d_instance* object = mobile_target(handle);
    if (object && object->world)
        return reinterpret_cast<const vec3d*>(&object->world->x);
    return reinterpret_cast<const vec3d*>(handle->position);
}

int32_t get_target_side(target_handle* handle)
{
    if (drone_record* drone = get_target_as_drone_func(handle))
        return get_drone_side(drone);
    if (weapon_round* round = handle ? round_of_object(handle->object) : nullptr)
        return round->drone ? get_drone_side(round->drone) : 1;
    return 0;
}

int32_t get_target_status(target_handle* handle)
{
    if (!handle || handle->type == target_kind_none)
        return 1;
    if (handle->type == target_kind_mobile_object) {
        auto* object = static_cast<object_3d_instance*>(handle->object);
        return !object || (object->flags & instance_destroyed) ? 1 : 0;
    }
    return 0;
}

int32_t target_in_sector_range(target_handle* handle, const vec3d* position, int32_t range)
{
    constexpr int32_t sector = 4194304;
    int32_t sectors = range / sector + (range % sector > sector / 2 ? 1 : 0);
    int32_t at[3];
    get_target_position(handle, at);
    int32_t dx = (at[0] >> 22) - (position->x >> 22);
    int32_t dy = (at[1] >> 22) - (position->y >> 22);
    return dx >= -sectors && dx <= sectors && dy >= -sectors && dy <= sectors ? 1 : 0;
}

} // namespace skarn
