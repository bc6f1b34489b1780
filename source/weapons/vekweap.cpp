// source/weapons/vekweap.cpp
#include "source/weapons/vekweap.h"

#include "source/calllog.h"
#include "source/forces.h"
#include "source/weapons/fire.h"
#include "source/weapons/weapdata.h"

namespace skarn {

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

int32_t vek_rounds_left(int32_t hardpoint, int32_t position)
{
    if (hardpoint < 1 || hardpoint > vek_hardpoints || position < 0 || position >= vek_store_positions) return 0;
    return vek_rounds[hardpoint][position];
}

int32_t is_lantirn_fitted() { return lantirn_fitted; }

static constexpr int32_t gun_weapon = 21;

void initialise_vek_weapons()
{
    // 1,000 to 4,000 ft by the forces level: the one write to the weapon table in a flight.
    int32_t range = 256000 + (9 - get_forces_level()) * 85248;
    range = range < 256000 ? 256000 : range > 1024000 ? 1024000 : range;
    weapons_data[gun_weapon].max_range = range;
    armed = 0;
}

int32_t weapon_fire_capability;
void update_weapon_fire_capability() {}
int32_t get_weapon_fire_capability() { return weapon_fire_capability; }

void reinitialise_skarn_weapons() { note_call("reinitialise_skarn_weapons"); }
void restore_morv_weapons() { note_call("restore_morv_weapons"); }
void store_morv_weapons() { note_call("store_morv_weapons"); }

} // namespace skarn
