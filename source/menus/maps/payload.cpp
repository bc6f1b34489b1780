// source/menus/maps/payload.cpp
#include "source/menus/maps/payload.h"

#include "library/debug/debug.h"
#include "source/calllog.h"
#include "source/models/fuel.h"
#include "source/models/fullmodel.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"

namespace skarn {

payload_hardpoint payload[payload_hardpoints];
int32_t TotalPayloadWeight;
int32_t fuelWeight;
int32_t stockpile_stores[planned_store_count];
int32_t user_skarn_target_waypoint_stores[4][4][planned_store_count];

static const char payload_path[] = "\\source\\menus\\maps\\payload";

const int32_t HardpointPairs[payload_hardpoints] = {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

const char* const WeaponNames[payload_weapon_names] = {
    "NO WEAPON", "", "AIM-9M SIDEWINDER", "AIM-120 AMRAAM", "LAU-61A ROCKET POD  (HE)",
    "LAU-61A ROCKET POD  (AT)", "MAVERICK - AGM65E  (LG)", "MAVERICK - AGM65F  (IR)", "CBU-15 DURANDAL",
    "MK82 500LB BOMB  (GP)", "MK82 500LB BOMB  (RET)", "MK82 500LB BOMB  (LG)", "MK83 1000LB BOMB  (GP)",
    "MK83 1000LB BOMB  (RET)", "MK83 1000LB BOMB  (LG)", "MK83 1000LB BOMB  (JDAM)", "MK84 2000LB BOMB  (GP)",
    "MK84 2000LB BOMB  (LG)", "MK84 2000LB BOMB  (JDAM)", "CBU-87B COMBINED EFFECT", "CBU-89B MINE DISPENSER",
    "AGM-88A HARM", "BLU97 SUBMUNITION", "AGM-84D HARPOON", "AGM-84E SLAM", "AGM-154A COMBINED EFFECT(JSOW)",
    "AGM-154B ANTI ARMOUR(JSOW)", "MK60 CAPTOR MINE", "CBU-97B ANTI ARMOUR", "BLU108 SUBMUNITION",
};

// The pod pair of sensor 1 is the targeting pod on one shoulder station and the laser
// designator camera on the other.
const char* const SensorNames[payload_sensor_names] = {
    "AAR-50 TINS POD", "NITE HAWK POD/LDT CAM", "NITE HAWK POD/LDT CAM", "AWW-9 DATA LINK POD",
    "RECONNAISSANCE POD", "330 GALLON DROP FUEL TANK", "480 GALLON DROP FUEL TANK",
};

// By weapon index (code - 21): the wing tips carry Sidewinders, the shoulders one AMRAAM, the
// outer wing pylons up to two missiles, the middle and inner ones racks of bombs.
#define PAYLOAD_MIDDLE_WING_ROW(missiles, heavy)                                                        \
    {0, 0, missiles, 2, 2, 2, 1, 1, 2, 6, 6, 1, 2, 2, 1, 1, 1, heavy, heavy, 2, 2, 1, 0, 1, 1, 1, 1, 1, 2, 0}
const int32_t weaponConfigurations[payload_hardpoints][payload_weapon_names] = {
    {1},
    {0, 0, 1},
    {0, 0, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    PAYLOAD_MIDDLE_WING_ROW(2, 1),
    PAYLOAD_MIDDLE_WING_ROW(0, 0),
    {0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 1, 1},
    {0, 0, 0, 1},
    PAYLOAD_MIDDLE_WING_ROW(0, 0),
    PAYLOAD_MIDDLE_WING_ROW(2, 1),
    {0, 0, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 1},
};
#undef PAYLOAD_MIDDLE_WING_ROW

// By sensor index (code - 51): tanks under the inner wings, the targeting pods on the shoulders,
// the data link, reconnaissance pod and tanks on the centre line, the TINS pod on 7 alone.
const int32_t sensorConfigurations[payload_hardpoints][8] = {
    {}, {}, {}, {},
    {0, 0, 0, 0, 0, 1, 1},
    {0, 1, 1},
    {0, 0, 0, 1, 1, 1, 1},
    {1, 1, 1},
    {0, 0, 0, 0, 0, 1, 1},
    {}, {}, {},
};

static int32_t saturated_sum(int64_t a, int64_t b)
{
    int64_t sum = a + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

static bool is_weapon_code(int32_t code)
{
    return code >= 23 && code <= 50;
}

int32_t SetPayload(int32_t hardpoint, int32_t code, int32_t quantity)
{
    if (hardpoint < 1 || hardpoint > 11)
        return 0;
    payload_hardpoint& h = payload[hardpoint];
    if (code == 0) {
        h.code = 0;
        h.quantity = 0;
        return 1;
    }
    if (code < 23 || code > 58 || quantity <= 0)
        return 0;
    h.code = code;
    h.quantity = quantity;
    // Code 50 is a weapon like the other codes below the pods (the submunition record), so it
    // weighs as one.
    double added = 0.0;
    if (is_weapon_code(code)) {
        const weapon_record& w = weapons_data[code];
        added = double(quantity) * w.weight * w.rounds_per_store;
    } else if (code - 50 < sensor_types) {
        added = double(quantity) * sensors_data[code - 50].weight;
    }
    // A mission may name any quantity: the weights saturate rather than wrap.
    int32_t pounds = added < 0.0 ? 0 : added > 1e9 ? 1000000000 : static_cast<int32_t>(added);
    h.weight = saturated_sum(h.weight, pounds);
    TotalPayloadWeight = saturated_sum(TotalPayloadWeight, pounds);
    h.attach_variant = weapons_data[code].rack_variant;
    fuelWeight = static_cast<int32_t>(get_default_fuel_load());
    return 1;
}

int32_t GetPayloadWeapon(int32_t hardpoint)
{
    if (hardpoint < 0 || hardpoint >= payload_hardpoints) {
        debug_log_fatal_long("Trying to get a payload weapon type for an illegal hardpoint: %d", payload_path, __LINE__,
                             hardpoint);
        return -1;
    }
    return payload[hardpoint].code;
}

int32_t GetPayloadQuantity(int32_t hardpoint)
{
    if (hardpoint < 0 || hardpoint >= payload_hardpoints) {
        debug_log_fatal_long("Trying to get a payload weapon quantity for an illegal hardpoint: %d", payload_path,
                             __LINE__, hardpoint);
        return -1;
    }
    return payload[hardpoint].quantity;
}

int32_t GetPayloadWeight()
{
    int32_t total = 0;
    for (const payload_hardpoint& h : payload)
        total = saturated_sum(total, h.weight);
    return total;
}

int32_t IsSensor(int32_t code)
{
    return code >= 51 && code <= 58 ? 1 : 0;
}

void DeleteCurrentPayload()
{
    note_call("DeleteCurrentPayload");
    for (payload_hardpoint& h : payload)
        h = {};
    TotalPayloadWeight = 0;
}

static void fatal_at_hand_over(const char* text)
{
    debug_log_fatal_long("%s", payload_path, __LINE__, text);
}

// A pod on hardpoint 1-6 and its mirror.
static void transfer_sensor(int32_t hardpoint, int32_t code)
{
    int32_t sensor = code - 50;
    int32_t station = hardpoint - 4;
    switch (hardpoint) {
    case 5:
    case 7:
        // The NITE HAWK pair: the targeting pod on this shoulder, the designator camera on the other.
        if (code == 52) {
            attach_single_sensor_to_vek(station, 2);
            attach_single_sensor_to_vek(vek_sensors.mirror_station[station], 3);
        } else {
            attach_sensor_to_vek(station, sensor);
        }
        return;
    case 6:
        attach_single_sensor_pylon(2, 2);
        attach_single_sensor_to_vek(2, sensor);
        return;
    case 4:
    case 8:
        attach_sensor_pylon_to_vek(0, 1);
        if (code == 56 || code == 57)
            attach_sensor_to_vek(station, sensor);
        else
            fatal_at_hand_over("sensor does not go here");
        return;
    default:
        debug_log_fatal_long("Sensor does not go on pylon %d", payload_path, __LINE__, hardpoint);
        return;
    }
}

// The pylon (and rack) for n stores of the code on hardpoint 1-6; 0 when refused.
static int32_t fit_weapon_pylons(int32_t hardpoint, int32_t code, int32_t n)
{
    switch (hardpoint) {
    case 1:
    case 5:
        if (n > 1) {
            fatal_at_hand_over("Too many weapons for wingtip or shoulder pylon");
            return 0;
        }
        attach_pylon_to_hardpoint(hardpoint, 0);
        return 1;
    case 2:
        if (n > 2) {
            fatal_at_hand_over("too many weapons for outer wing pylons");
            return 0;
        }
        if (n == 2) {
            attach_intermediate_pylon_to_hardpoint(hardpoint, 3);
            attach_pylon_to_hardpoint(hardpoint, 7);
        } else {
            attach_pylon_to_hardpoint(hardpoint, 3);
        }
        return 1;
    case 3:
    case 4:
        if (n > 6) {
            fatal_at_hand_over("Too many weapons for the middle or inner wing pylon.");
            return 0;
        }
        if (n == 1) {
            attach_pylon_to_hardpoint(hardpoint, 1);
            return 1;
        }
        attach_intermediate_pylon_to_hardpoint(hardpoint, 1);
        if (n == 2)
            attach_pylon_to_hardpoint(hardpoint, code == 23 || code == 24 ? 7 : 4);
        else
            attach_pylon_to_hardpoint(hardpoint, n == 3 ? 5 : 6);
        return 1;
    case 6:
        if (n > 3) {
            fatal_at_hand_over("Too many weapons on the centre line pylon");
            return 0;
        }
        if (n == 1) {
            attach_pylon_to_hardpoint(hardpoint, 2);
            return 1;
        }
        attach_intermediate_pylon_to_hardpoint(hardpoint, 2);
        attach_pylon_to_hardpoint(hardpoint, n == 2 ? 4 : 5);
        return 1;
    }
    return 0;
}

void TransferPayloadToPlane()
{
    // 1. The internal gun.
    attach_pylon_to_hardpoint(0, 0);
    attach_weapon_to_hardpoint(0, 0, gun_weapon_type, 1, 1);
    // 2. Hardpoints 1-6; each fitting takes the mirror with it.
    for (int32_t hardpoint = 1; hardpoint <= 6; hardpoint++) {
        payload_hardpoint& h = payload[hardpoint];
        if (h.code == 0)
            continue;
        if (IsSensor(h.code)) {
            transfer_sensor(hardpoint, h.code);
            continue;
        }
        // A code left with no stores (its mirror was emptied) fits no pylon and loads nothing.
        if (h.quantity <= 0)
            continue;
        if (!fit_weapon_pylons(hardpoint, h.code, h.quantity))
            continue;
        if (h.code == 29)
            h.attach_variant = 2;
        attach_weapon_to_hardpoint(hardpoint, h.code, h.code, h.attach_variant, h.quantity);
    }
    // 3.
    set_initial_payload_weight(GetPayloadWeight());
    set_model_g_limit(9.0);
}

void initialise_pylon_weights() {}

} // namespace skarn
