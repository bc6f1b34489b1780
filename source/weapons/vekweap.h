// source/weapons/vekweap.h
#pragma once
#include <cstdint>

namespace skarn {

// The 3D objects of the stores and pods fitted, the variable list of the player's aircraft.
constexpr int32_t vek_pod_object_slots = 192;
extern int32_t vek_pod_object_numbers[vek_pod_object_slots];
// The five pod stations; the first int of each is the type fitted there (6 a small external
// fuel tank, 7 a large one). The stores system fills them; until then the tests do.
struct vek_sensor_record {
    int32_t type;
    int32_t pylon_type;             // the station's own pylon, 0 none
};
constexpr int32_t vek_pod_stations = 5;
extern vek_sensor_record vek_sensors[vek_pod_stations];
// 1 when a pod station holds a sensor of that type.
int32_t is_sensor_fitted(int32_t type);
// 1 with the targeting pod fitted; until the stores are loaded the flight's set-up (or a test)
// says so through lantirn_fitted.
int32_t is_lantirn_fitted();
extern int32_t lantirn_fitted;

// ---- The player's stores as the aircraft's 3D object shows them ------------------------------
// The shapes of pylons, pods and stores are fixed tables; until the stores system loads a
// payload the hardpoints and stations stay empty, and the tests fill them.
constexpr int32_t vek_hardpoints = 11;          // numbered 1..11
constexpr int32_t vek_store_positions = 8;
struct hardpoint_stores {
    int32_t weapon_type;            // 0 none
    int32_t quantity;
    int32_t payload_code;           // 23-50 weapons, 51-58 sensor pods
    int32_t main_pylon, intermediate_pylon;     // pylon types, 0 none
};
extern hardpoint_stores vek_weapons[vek_hardpoints + 1];
// How a weapon type is shown: a fixed pod, or a store with a second part, and the list slots
// its shapes' own variable entries take.
struct vek_weapon_shape {
    int32_t pod_shape, store_shape, second_shape;
    int32_t extra_slots;
};
constexpr int32_t vek_weapon_types = 64;
extern vek_weapon_shape vek_weapon_shapes[vek_weapon_types];
constexpr int32_t gun_pod_weapon = 22;
constexpr int32_t muzzle_flash_shape = 1035;
// Each hardpoint's pylon as a path of child indices from the aircraft's root, depth 1 to 3.
struct hardpoint_map_entry {
    int32_t depth;
    int32_t path[3];
};
extern hardpoint_map_entry vek_hardpoint_map[vek_hardpoints + 1];
extern int32_t vek_rounds[vek_hardpoints + 1][vek_store_positions];
int32_t vek_rounds_left(int32_t hardpoint, int32_t position);
// The payload's present weight, lb; none until the stores are loaded.
double get_current_payload_weight();

// Until the stores are built: the stores' flight start sets the GUN's range from the forces level
// and disarms; the payload the set-up (or a test) put on the hardpoints stays.
void initialise_vek_weapons();
// Whether the current weapon can hit the current target, refreshed each step by the avionics
// cycle; until the stores are built it stays 0.
extern int32_t weapon_fire_capability;
void update_weapon_fire_capability();
int32_t get_weapon_fire_capability();
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void reinitialise_skarn_weapons();
void restore_morv_weapons();
void store_morv_weapons();

} // namespace skarn
