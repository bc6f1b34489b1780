// source/weapons/vekweap.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"

namespace skarn {

// ---- The player's stores ---------------------------------------------------------------------------
// Twelve hardpoints: 0 the internal gun, 1-11 the external stations (1 and 11 the wing tips, 6
// the centre line). Each store place of a pylon holds one store of the hardpoint's weapon.

constexpr int32_t vek_hardpoint_count = 12;
constexpr int32_t vek_hardpoints = 11;          // the highest hardpoint
constexpr int32_t vek_store_positions = 6;      // places on the largest pylon
constexpr int32_t vek_weapon_type_count = 127;

struct store_slot {
    int32_t weapon_type;
    int32_t rounds_left;
    int32_t unused[4];
};
static_assert(sizeof(store_slot) == 24);

struct hardpoint_stores {
    int32_t pylon_type;             // 0-7
    int32_t intermediate_pylon_type;    // the rack under a single-store pylon, 0 none
    int32_t weapon_type;            // 0 none
    // The store array: every hardpoint keeps room for the largest pylon's places, and fitting
    // a pylon sets how many of them it has; 0 means the hardpoint has no store array.
    int32_t store_places;
    int32_t selected_store;         // 1-based index into the places, 0 none
    int32_t release_count;          // stores released per trigger press
    int32_t store_count;            // stores loaded
    store_slot stores[vek_store_positions];
};

struct dispenser_entry {
    int32_t weapon_type;
    int32_t count;
};

struct vek_weapons_block {
    hardpoint_stores hardpoint[vek_hardpoint_count];
    dispenser_entry flares;         // {7, 15} at flight start
    dispenser_entry chaff;          // {8, 30}
    int32_t round_count[vek_weapon_type_count];     // rounds left of each type over all stores
    int32_t first_hardpoint[vek_weapon_type_count]; // released from next, -1 none
    int32_t next_fire_time[vek_weapon_type_count];  // game-clock tick before which it may not fire
    int32_t mirror_hardpoint[vek_hardpoint_count];  // 0 and 6 mirror themselves
};
extern vek_weapons_block vek_weapons;

// The five sensor-pod stations; station s sits on hardpoint 4 + s. Sensor 6 is the small
// external fuel tank, 7 the large one.
constexpr int32_t vek_pod_stations = 5;
struct vek_sensor_record {
    int32_t type;                   // 0 none
    int32_t pylon_type;             // the station's own pylon, 0 none
};
struct vek_sensors_block {
    vek_sensor_record station[vek_pod_stations];
    int32_t mirror_station[vek_pod_stations];
};
extern vek_sensors_block vek_sensors;

// Each hardpoint's pylon, and each pod station's pod, as a path of sub-object indices from the
// player's 3D object, depth 1 to 3.
struct hardpoint_map_entry {
    int32_t depth;
    int32_t path[3];
};
extern hardpoint_map_entry vek_hardpoint_map[vek_hardpoint_count];
extern hardpoint_map_entry vek_sensor_map[vek_pod_stations];

// The shapes filling the empty sub-object places of the player's 3D object; the player-drone
// code writes them from the stores.
constexpr int32_t vek_pod_object_slots = 192;
extern int32_t vek_pod_object_numbers[vek_pod_object_slots];

// How a weapon type is shown on the aircraft: a fixed pod, or a store with a second part, and
// the list places its shapes' own variable entries take.
struct vek_weapon_shape {
    int32_t pod_shape, store_shape, second_shape;
    int32_t extra_slots;
};
constexpr int32_t vek_weapon_types = 64;
extern vek_weapon_shape vek_weapon_shapes[vek_weapon_types];
constexpr int32_t gun_weapon_type = 21;    // the internal gun, on hardpoint 0
constexpr int32_t gun_pod_weapon = 22;
constexpr int32_t muzzle_flash_shape = 1035;

extern float current_payload_weight;    // lb
extern int32_t ecm_fitted;              // cleared at flight start; nothing sets them
extern int32_t lantirn_fitted;
extern int32_t weapon_fire_capability;  // the in-range cue, 0 or 1
// Where the last launch viewpoint's store sat in the aircraft's axes, and whether it gave one.
extern int32_t launch_offset[3];
extern int32_t launch_offset_supplied;

// ---- Flight start ------------------------------------------------------------------------------------
// Empties every hardpoint and pod station, fills the dispensers, hands the planned payload over
// (TransferPayloadToPlane), sets the GUN's range by the forces level and disarms.
void initialise_vek_weapons();
// Counts the rounds of every store loaded and finds each type's first hardpoint; 30 chaff and 15
// flares; deselects.
void reinitialise_skarn_weapons();
// The same recount from the rounds left, keeping the dispensers; deselects and disarms.
void quick_reinitialise_weapons();

// ---- Loading ------------------------------------------------------------------------------------------
// Each fits the hardpoint (station) and its mirror. A hardpoint outside 0-11, a station outside
// 0-4, a pylon or sensor type of 8 or more, a weapon type of 127 or more and a weapon on a
// hardpoint without a pylon are fatal.
void attach_pylon_to_hardpoint(int32_t hardpoint, int32_t pylon_type);
void attach_intermediate_pylon_to_hardpoint(int32_t hardpoint, int32_t pylon_type);
void attach_weapon_to_hardpoint(int32_t hardpoint, int32_t ignored, int32_t weapon_type, int32_t release_count,
                                int32_t store_count);
void attach_sensor_pylon_to_vek(int32_t station, int32_t pylon_type);
void attach_sensor_to_vek(int32_t station, int32_t sensor_type);
// The same for the one station alone.
void attach_single_sensor_pylon(int32_t station, int32_t pylon_type);
void attach_single_sensor_to_vek(int32_t station, int32_t sensor_type);
// The hardpoint loses its weapon and store array (a pod over it, a jettison).
void empty_hardpoint_stores(int32_t hardpoint);

// ---- Queries ------------------------------------------------------------------------------------------
int32_t vek_rounds_left(int32_t hardpoint, int32_t store_index);    // 0 without a store there
int32_t type_of_weapon_on_hardpoint(int32_t hardpoint);
int32_t number_of_rounds_on_hardpoint(int32_t hardpoint);
int32_t is_weapon_fitted(int32_t type);
int32_t is_sensor_fitted(int32_t type);
int32_t is_ecm_fitted();
int32_t is_lantirn_fitted();
int32_t get_morv_current_weapon_rounds_left();
int32_t get_morv_weapon_armed_status();
// The exact range to the current target, and whether it lies within the current weapon's
// minimum and maximum range, both ends included.
int32_t get_morv_range_to_target();
int32_t get_morv_target_in_range();
// A firing solution code for the current weapon, worked out at most once a game-clock tick:
// 7 master arm off, 1 no target, 4 too far, 5 too near, 6 cloud or 9 terrain in the way of an
// infrared or laser seeker, 3 or 8 inside or outside type 18's launch cone, 8 for type 19, else 2.
int32_t current_weapon_can_hit_target();
// For a turret gun the aircraft does not carry: the intercept point, never set.
void get_turret_gun_impact_point(int32_t out[3]);
// -1 inside the minimum range, 0 at or beyond the maximum or behind, 1 in range ahead.
int32_t target_in_missile_range_and_visual_cone();
// The in-range cue, refreshed each step by the avionics cycle.
void update_weapon_fire_capability();
int32_t get_weapon_fire_capability();

// ---- Payload weight --------------------------------------------------------------------------------
void set_initial_payload_weight(int32_t pounds);
// Less one store of the type (sensor), never below 0; unchanged with infinite weapons.
void weapon_update_current_payload_weight(int32_t type);
void sensor_update_current_payload_weight(int32_t sensor);
float get_current_payload_weight();

// ---- Viewpoints -------------------------------------------------------------------------------------
// Each gives a static world viewpoint: where the type's next store, the hardpoint's store or the
// station's pod leaves the aircraft; the aircraft's own where the model lacks the sub-object.
const viewpoint* get_morv_weapon_launch_viewpoint(int32_t type);
const viewpoint* get_morv_weapon_jettison_viewpoint(int32_t hardpoint, int32_t store_count);
const viewpoint* get_vek_sensor_launch_viewpoint(int32_t station);

// Kept for the network's and the game flow's calls; they do nothing.
void store_morv_weapons();
void restore_morv_weapons();

} // namespace skarn
