// source/menus/maps/payload.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The player's payload as the planner keeps it ------------------------------------------------
// Twelve hardpoints: 0 the internal gun, which never holds a store; 1-11 the external stations (1
// and 11 the wing tips, 6 the centre line). A store on a hardpoint is matched on its mirror.

constexpr int32_t payload_hardpoints = 12;

struct payload_hardpoint {
    int32_t code;               // 0 empty; 23-50 a weapon (its weapon type); 51-58 a pod or tank
    int32_t quantity;           // stores
    int32_t weight;             // lb of the stores, whole pounds
    int32_t attach_variant;     // handed to the weapons layer with the weapon
};
extern payload_hardpoint payload[payload_hardpoints];
extern int32_t TotalPayloadWeight;     // lb, the sum of the twelve weights
extern int32_t fuelWeight;             // lb of the internal fuel level chosen
extern const int32_t HardpointPairs[payload_hardpoints];
// The most stores of a weapon (index = code - 21) or sensor (index = code - 51) a hardpoint may
// carry; 0 or less: not allowed.
constexpr int32_t payload_weapon_names = 30;
constexpr int32_t payload_sensor_names = 7;
extern const int32_t weaponConfigurations[payload_hardpoints][payload_weapon_names];
extern const int32_t sensorConfigurations[payload_hardpoints][8];
extern const char* const WeaponNames[payload_weapon_names];
extern const char* const SensorNames[payload_sensor_names];

// Loads a hardpoint 1-11: code 0 empties it (its weight stays); codes 23-58 with a quantity above
// 0 are stored, their weight added and the internal fuel reset to the route's default. 1 when
// applied; 0 for another hardpoint, code or quantity, which changes nothing.
int32_t SetPayload(int32_t hardpoint, int32_t code, int32_t quantity);
// Code and quantity of hardpoint 0-11; another hardpoint is fatal and gives -1.
int32_t GetPayloadWeapon(int32_t hardpoint);
int32_t GetPayloadQuantity(int32_t hardpoint);
int32_t GetPayloadWeight();     // the sum of the twelve weights
// 1 for the pod and tank codes 51-58.
int32_t IsSensor(int32_t code);
// All twelve records and TotalPayloadWeight to 0.
void DeleteCurrentPayload();
// Fits the planned payload to the player's aircraft: the gun on 0, then each of hardpoints 1-6
// with its mirror, pylons, racks, pods and weapons; then the stores weight and the 9 g limit.
// A store count or pod that cannot go on its hardpoint is fatal.
void TransferPayloadToPlane();
// The mission loaders call it before a world is read; there is nothing to do.
void initialise_pylon_weights();

// ---- The command game's planning stores ------------------------------------------------------------
// The 37 stockpile counts in the task record's order, and each player squadron's plan of four
// rows of 37 stores in the store-name order (row 0 the general stores, rows 1-3 the target
// waypoints X, Y and Z).

constexpr int32_t planned_store_count = 37;
extern int32_t stockpile_stores[planned_store_count];
extern int32_t user_skarn_target_waypoint_stores[4][4][planned_store_count];

} // namespace skarn
