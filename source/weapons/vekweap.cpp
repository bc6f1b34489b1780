// source/weapons/vekweap.cpp
#include "source/weapons/vekweap.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/terrlos.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/user_drone.h"
#include "source/forces.h"
#include "source/menus/maps/payload.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// The fit, the round counts and the first hardpoint of each type live together here. The attach
// functions write the fit, and the two reinitialise functions derive the counts and first
// hardpoints from it, so a change of fit shows in the counts after one of those has run.
vek_weapons_block vek_weapons;
vek_sensors_block vek_sensors;
int32_t vek_pod_object_numbers[vek_pod_object_slots];
float current_payload_weight;
int32_t ecm_fitted;
int32_t lantirn_fitted;
int32_t weapon_fire_capability;
int32_t launch_offset[3];
int32_t launch_offset_supplied;

static const char vekweap_path[] = "\\source\\weapons\\vekweap";

// The gun in the gear body's gun bay, hardpoints 5, 6 and 7 under the fuselage, the others
// under the wings.
hardpoint_map_entry vek_hardpoint_map[vek_hardpoint_count] = {
    {3, {0, 3, 0}}, {2, {11, 2, 0}}, {2, {11, 3, 0}}, {2, {11, 4, 0}}, {2, {11, 5, 0}}, {1, {5, 0, 0}},
    {1, {1, 0, 0}}, {1, {9, 0, 0}},  {2, {12, 0, 0}}, {2, {12, 1, 0}}, {2, {12, 2, 0}}, {2, {12, 9, 0}},
};
// Station s shares its path with hardpoint 4 + s in the map above: station 0 and hardpoint 4 are
// both {11, 5}. A pod and a pylon take the same place on the model, so the two tables must change
// together.
hardpoint_map_entry vek_sensor_map[vek_pod_stations] = {
    {2, {11, 5, 0}}, {1, {5, 0, 0}}, {1, {1, 0, 0}}, {1, {9, 0, 0}}, {2, {12, 0, 0}},
};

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

static constexpr int32_t flare_weapon = 7;
static constexpr int32_t chaff_weapon = 8;
static constexpr int32_t flare_load = 15;
static constexpr int32_t chaff_load = 30;

// ---- Fitting ------------------------------------------------------------------------------------------

static bool valid_hardpoint(int32_t hardpoint, int32_t line)
{
    // The line is the caller's __LINE__, so the log names the place of the bad call and not this
    // helper. The false result makes the caller leave before it uses the index.
    if (hardpoint >= 0 && hardpoint < vek_hardpoint_count)
        return true;
    debug_log_fatal_long("Hardpoint does not exist on Vek", vekweap_path, line);
    return false;
}

static bool valid_pylon_type(int32_t type, int32_t line)
{
    if (type >= 0 && type < pylon_types)
        return true;
    debug_log_fatal_long("Pylon type is out of range", vekweap_path, line);
    return false;
}

static bool valid_station(int32_t station, const char* fatal_text, int32_t line)
{
    if (station >= 0 && station < vek_pod_stations)
        return true;
    // The text goes in as an argument of "%s", so a percent sign in it would be printed and not
    // read as a format.
    debug_log_fatal_long("%s", vekweap_path, line, fatal_text);
    return false;
}

// The hardpoint (station) and its mirror, once when it mirrors itself.
template <typename Fit>
static void fit_with_mirror(int32_t index, const int32_t* mirrors, int32_t count, Fit fit)
{
    // The index must be checked by the caller, for it reads the mirror table directly. Hardpoint 4
    // is fitted and then 8; hardpoint 0 or 6 mirrors itself and is fitted once. The tables come
    // from initialise_vek_weapons, which has to run before any fitting.
    fit(index);
    int32_t mirror = mirrors[index];
    if (mirror != index && mirror >= 0 && mirror < count)
        fit(mirror);
}

template <typename Fit>
static void for_hardpoint_and_mirror(int32_t hardpoint, Fit fit)
{
    fit_with_mirror(hardpoint, vek_weapons.mirror_hardpoint, vek_hardpoint_count, fit);
}

template <typename Fit>
static void for_station_and_mirror(int32_t station, Fit fit)
{
    fit_with_mirror(station, vek_sensors.mirror_station, vek_pod_stations, fit);
}

void empty_hardpoint_stores(int32_t hardpoint)
{
    // An index out of range is ignored without a log. The pylon types and the release count stay
    // as they were, but with no store places left fit_weapon refuses the hardpoint until a pylon
    // is attached again.
    if (hardpoint < 0 || hardpoint >= vek_hardpoint_count)
        return;
    hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    h.weapon_type = 0;
    h.store_places = 0;
    h.selected_store = 0;
    h.store_count = 0;
    std::memset(h.stores, 0, sizeof(h.stores));
}

static void fit_pylon(int32_t hardpoint, int32_t pylon_type)
{
    if (!valid_hardpoint(hardpoint, __LINE__) || !valid_pylon_type(pylon_type, __LINE__))
        return;
    // Emptying comes first because it zeroes store_places, which is set from the new pylon just
    // below. A change of pylon therefore drops the weapon fitted before.
    empty_hardpoint_stores(hardpoint);
    hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    h.pylon_type = pylon_type;
    int32_t places = pylons_data[pylon_type].stores;
    // Limited to the length of the stores array, since every loop over the stores runs up to
    // store_places without another check.
    h.store_places = places < 0 ? 0 : places > vek_store_positions ? vek_store_positions : places;
    // The pod station over this hardpoint loses its pod.
    if (hardpoint >= 4 && hardpoint <= 8)
        vek_sensors.station[hardpoint - 4].type = 0;
}

void attach_pylon_to_hardpoint(int32_t hardpoint, int32_t pylon_type)
{
    // Checked here as well as in fit_pylon, because the mirror table is read with this index.
    if (!valid_hardpoint(hardpoint, __LINE__))
        return;
    for_hardpoint_and_mirror(hardpoint, [pylon_type](int32_t h) { fit_pylon(h, pylon_type); });
}

void attach_intermediate_pylon_to_hardpoint(int32_t hardpoint, int32_t pylon_type)
{
    if (!valid_hardpoint(hardpoint, __LINE__) || !valid_pylon_type(pylon_type, __LINE__))
        return;
    // An intermediate pylon must carry exactly one store; another kind is passed over without a
    // log and the earlier one stays. The stores already on the hardpoint are not touched.
    if (pylons_data[pylon_type].stores != 1)
        return;
    for_hardpoint_and_mirror(hardpoint,
                             [pylon_type](int32_t h) { vek_weapons.hardpoint[h].intermediate_pylon_type = pylon_type; });
}

// Bombs may leave several at a time, held to 1 to 12: a request of 0 becomes 1 and 20 becomes 12.
// Any other category gets 1 whatever was asked.
static int32_t release_count_of(int32_t weapon_type, int32_t count)
{
    if (weapons_data[weapon_type].category != weapon_category_bomb)
        return 1;
    return count < 1 ? 1 : count > 12 ? 12 : count;
}

static void fit_weapon(int32_t hardpoint, int32_t weapon_type, int32_t release_count, int32_t store_count)
{
    hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    // The pylon gives the hardpoint its places, so it has to be attached before the weapon. A
    // hardpoint under a pod has none and ends here too.
    if (h.store_places <= 0) {
        debug_log_fatal_long("weapons array not allocated", vekweap_path, __LINE__);
        return;
    }
    h.weapon_type = weapon_type;
    h.store_count = store_count;
    // Every place gets the type, even those past store_count. No rounds are loaded yet:
    // reinitialise_skarn_weapons fills the first store_count places and leaves the rest at 0.
    for (int32_t i = 0; i < h.store_places; i++)
        h.stores[i].weapon_type = weapon_type;
    h.release_count = release_count_of(weapon_type, release_count);
}

void attach_weapon_to_hardpoint(int32_t hardpoint, int32_t ignored, int32_t weapon_type, int32_t release_count,
                                int32_t store_count)
{
    (void)ignored;
    if (!valid_hardpoint(hardpoint, __LINE__))
        return;
    if (weapon_type < 0 || weapon_type >= weapon_types) {
        debug_log_fatal_long("Weapon type is out of range", vekweap_path, __LINE__);
        return;
    }
    // Both sides get the full counts, not half each: two stores asked for on hardpoint 2 put two
    // there and two more on hardpoint 10.
    for_hardpoint_and_mirror(hardpoint, [=](int32_t h) { fit_weapon(h, weapon_type, release_count, store_count); });
}

static void fit_sensor_pylon(int32_t station, int32_t pylon_type)
{
    // The same one-store rule as for intermediate pylons, again without a log. The callers have
    // already checked both indexes.
    if (pylons_data[pylon_type].stores == 1)
        vek_sensors.station[station].pylon_type = pylon_type;
}

void attach_sensor_pylon_to_vek(int32_t station, int32_t pylon_type)
{
    if (!valid_station(station, "pod does not exist on Vek", __LINE__) || !valid_pylon_type(pylon_type, __LINE__))
        return;
    for_station_and_mirror(station, [pylon_type](int32_t s) { fit_sensor_pylon(s, pylon_type); });
}

void attach_single_sensor_pylon(int32_t station, int32_t pylon_type)
{
    if (!valid_station(station, "pod does not exist on Vek", __LINE__) || !valid_pylon_type(pylon_type, __LINE__))
        return;
    // Fits this station alone, so the two sides may differ; attach_sensor_pylon_to_vek does the
    // mirror as well.
    fit_sensor_pylon(station, pylon_type);
}

// The pod takes the place of the hardpoint under it.
static void fit_sensor(int32_t station, int32_t sensor_type)
{
    // The counterpart of fit_pylon, which clears the pod: of a pod and a pylon at one place, the
    // one fitted last stays. Station 2 empties hardpoint 6. Sensor type 0 goes the same way, so it
    // clears the hardpoint too.
    vek_sensors.station[station].type = sensor_type;
    empty_hardpoint_stores(4 + station);
    vek_weapons.hardpoint[4 + station].pylon_type = 0;
}

static bool valid_sensor(int32_t station, int32_t sensor_type, int32_t line)
{
    // The station is tested first, and a bad one is logged without looking at the sensor type.
    if (!valid_station(station, "sensor slot does not exist on Vek", line))
        return false;
    if (sensor_type >= 0 && sensor_type < sensor_types)
        return true;
    debug_log_fatal_long("sensor type is out of range", vekweap_path, line);
    return false;
}

void attach_sensor_to_vek(int32_t station, int32_t sensor_type)
{
    if (!valid_sensor(station, sensor_type, __LINE__))
        return;
    for_station_and_mirror(station, [sensor_type](int32_t s) { fit_sensor(s, sensor_type); });
}

void attach_single_sensor_to_vek(int32_t station, int32_t sensor_type)
{
    if (!valid_sensor(station, sensor_type, __LINE__))
        return;
    fit_sensor(station, sensor_type);
}

// ---- Flight start --------------------------------------------------------------------------------------

void initialise_vek_weapons()
{
    // Left and right pair up as h and 12 - h, so 1 goes with 11 and 5 with 7, while 0 and 6 stand
    // on the centre line and mirror themselves. The stations follow the same order: station 0 is
    // hardpoint 4 and station 4 is hardpoint 8.
    static constexpr int32_t hardpoint_mirrors[vek_hardpoint_count] = {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    static constexpr int32_t station_mirrors[vek_pod_stations] = {4, 3, 2, 1, 0};
    for (int32_t h = 0; h < vek_hardpoint_count; h++) {
        vek_weapons.mirror_hardpoint[h] = hardpoint_mirrors[h];
        hardpoint_stores& stores = vek_weapons.hardpoint[h];
        stores = {};
        // The blank record would hold a release count of 0, below the least that release_count_of
        // gives.
        stores.release_count = 1;
    }
    for (int32_t s = 0; s < vek_pod_stations; s++) {
        vek_sensors.mirror_station[s] = station_mirrors[s];
        vek_sensors.station[s] = {};
    }
    std::memset(vek_weapons.next_fire_time, 0, sizeof(vek_weapons.next_fire_time));
    ecm_fitted = 0;
    lantirn_fitted = 0;
    vek_weapons.flares = {flare_weapon, flare_load};
    vek_weapons.chaff = {chaff_weapon, chaff_load};
    // Comes after the resets: any fitting done in it needs the mirror tables, and clearing the
    // hardpoints later would wipe it out.
    TransferPayloadToPlane();
    // 1,000 to 4,000 ft by the forces level: the one write to the weapon table in a flight.
    int32_t level = get_forces_level();
    level = level < 0 ? 0 : level > 11 ? 11 : level;
    // At 256 units to the foot, level 0 gives 256000 + 9 * 85248 = 1023232, just under 4,000 ft,
    // and level 9 gives 256000. Levels 10 and 11 would fall below that and are raised to 256000.
    int32_t range = 256000 + (9 - level) * 85248;
    range = range < 256000 ? 256000 : range > 1024000 ? 1024000 : range;
    weapons_data[gun_weapon_type].max_range = range;
    weapon_fire_capability = 0;
    armed = 0;
}

// Rebuilds the first hardpoint of every type carried from the stores with rounds.
static void find_first_hardpoints()
{
    // An entry is filled while it is negative, so the caller must set it to -1 beforehand or an
    // old hardpoint stays. Going upwards makes the lowest hardpoint with rounds the first.
    for (int32_t h = 0; h < vek_hardpoint_count; h++) {
        const hardpoint_stores& stores = vek_weapons.hardpoint[h];
        for (int32_t i = 0; i < stores.store_places; i++) {
            int32_t type = stores.stores[i].weapon_type;
            if (type > 0 && type < weapon_types && stores.stores[i].rounds_left > 0 &&
                vek_weapons.first_hardpoint[type] < 0)
                vek_weapons.first_hardpoint[type] = h;
        }
    }
}

static void deselect_weapon()
{
    // Weapon 0 and pod -1 stand for nothing selected. The master arm state is not changed here; a
    // caller that wants it off clears it itself.
    current_weapon = 0;
    currently_armed_pod = -1;
    ecm_fitted = 0;
    lantirn_fitted = 0;
}

void reinitialise_skarn_weapons()
{
    note_call("reinitialise_skarn_weapons");
    // A full reload: the rounds come from the fit and the weapon table, and whatever had been
    // fired is forgotten. quick_reinitialise_weapons is the one that keeps the rounds left.
    std::memset(vek_weapons.round_count, 0, sizeof(vek_weapons.round_count));
    for (int32_t& h : vek_weapons.first_hardpoint)
        h = -1;
    std::memset(vek_pod_object_numbers, 0, sizeof(vek_pod_object_numbers));
    for (int32_t h = 0; h < vek_hardpoint_count; h++) {
        hardpoint_stores& stores = vek_weapons.hardpoint[h];
        for (int32_t i = 0; i < stores.store_places; i++) {
            store_slot& slot = stores.stores[i];
            // A type out of range is counted as type 0, which keeps the table and count indexes
            // within bounds.
            int32_t type = slot.weapon_type >= 0 && slot.weapon_type < weapon_types ? slot.weapon_type : 0;
            // With three places and a store count of 2, places 0 and 1 get a full store and place
            // 2 gets none. A store count above the places loads no more than the places there are.
            slot.rounds_left = i < stores.store_count ? weapons_data[type].rounds_per_store : 0;
            vek_weapons.round_count[type] += slot.rounds_left;
            if (slot.rounds_left > 0 && vek_weapons.first_hardpoint[type] < 0)
                vek_weapons.first_hardpoint[type] = h;
        }
    }
    vek_weapons.chaff.count = chaff_load;
    vek_weapons.flares.count = flare_load;
    // Set after the loop, so these loads replace anything the stores may have added under the two
    // types.
    vek_weapons.round_count[chaff_weapon] = chaff_load;
    vek_weapons.round_count[flare_weapon] = flare_load;
    // Unfilled places are counted under type 0 in the loop; this keeps weapon 0 from ever pointing
    // at a hardpoint.
    vek_weapons.first_hardpoint[0] = -1;
    deselect_weapon();
}

void quick_reinitialise_weapons()
{
    // Zeroing takes a pass of its own because one type may hang on several hardpoints. With two
    // rounds on hardpoint 1 and two on 11 the sum must be 4; zeroing while adding would lose the
    // first two.
    for (int32_t h = 0; h < vek_hardpoint_count; h++) {
        const hardpoint_stores& stores = vek_weapons.hardpoint[h];
        for (int32_t i = 0; i < stores.store_places; i++) {
            int32_t type = stores.stores[i].weapon_type;
            if (type > 0 && type < weapon_types && type != chaff_weapon && type != flare_weapon)
                vek_weapons.round_count[type] = 0;
        }
    }
    for (int32_t h = 0; h < vek_hardpoint_count; h++) {
        const hardpoint_stores& stores = vek_weapons.hardpoint[h];
        for (int32_t i = 0; i < stores.store_places; i++) {
            int32_t type = stores.stores[i].weapon_type;
            if (type > 0 && type < weapon_types && type != chaff_weapon && type != flare_weapon) {
                vek_weapons.round_count[type] += stores.stores[i].rounds_left;
                // Cleared for each type carried so that find_first_hardpoints can fill it again. A
                // type whose stores are all empty keeps -1.
                vek_weapons.first_hardpoint[type] = -1;
            }
        }
    }
    // The dispenser counts are the true ones for these types, and what has been used stays used.
    vek_weapons.round_count[chaff_weapon] = vek_weapons.chaff.count;
    vek_weapons.round_count[flare_weapon] = vek_weapons.flares.count;
    find_first_hardpoints();
    deselect_weapon();
    armed = 0;
}

// ---- Queries ---------------------------------------------------------------------------------------------

int32_t vek_rounds_left(int32_t hardpoint, int32_t store_index)
{
    if (hardpoint < 0 || hardpoint >= vek_hardpoint_count)
        return 0;
    const hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    // Stops at the places the pylon gives, not at the length of the array, so a hardpoint without
    // a pylon reads as 0 rounds.
    if (store_index < 0 || store_index >= h.store_places)
        return 0;
    return h.stores[store_index].rounds_left;
}

int32_t type_of_weapon_on_hardpoint(int32_t hardpoint)
{
    if (hardpoint < 0 || hardpoint >= vek_hardpoint_count)
        return 0;
    return vek_weapons.hardpoint[hardpoint].weapon_type;
}

int32_t number_of_rounds_on_hardpoint(int32_t hardpoint)
{
    if (hardpoint < 0 || hardpoint >= vek_hardpoint_count)
        return 0;
    int32_t rounds = 0;
    for (int32_t i = 0; i < vek_weapons.hardpoint[hardpoint].store_places; i++)
        rounds += vek_rounds_left(hardpoint, i);
    return rounds;
}

int32_t is_weapon_fitted(int32_t type)
{
    // Compares the type fitted and not the rounds, so a 1 does not mean there is something left to
    // fire. Type 0 matches any empty hardpoint.
    for (const hardpoint_stores& h : vek_weapons.hardpoint)
        if (h.weapon_type == type)
            return 1;
    return 0;
}

int32_t is_sensor_fitted(int32_t type)
{
    for (const vek_sensor_record& s : vek_sensors.station)
        if (s.type == type)
            return 1;
    return 0;
}

// Reads the flag and not the stations, so after a reinitialise it is 0 even where is_sensor_fitted
// still finds the type.
int32_t is_ecm_fitted() { return ecm_fitted; }
int32_t is_lantirn_fitted() { return lantirn_fitted; }

static bool valid_weapon(int32_t type)
{
    return type >= 0 && type < weapon_types;
}

int32_t get_morv_current_weapon_rounds_left()
{
    return valid_weapon(current_weapon) ? vek_weapons.round_count[current_weapon] : 0;
}

int32_t get_morv_weapon_armed_status() { return armed; }

// From the aircraft to the current target.
static vec3d offset_to_current_target()
{
    // A target of type 0 is fatal in get_target_position, so every caller tests for it first. The
    // subtraction is done wide and then saturated, as two far-apart 32-bit positions can differ by
    // more than 32 bits hold.
    int32_t at[3] = {};
    get_target_position(&current_target, at);
    vec3d d{};
    if (!model_vp)
        return d;
    d.x = q31_saturate(q31_wide{at[0]} - model_vp->x);
    d.y = q31_saturate(q31_wide{at[1]} - model_vp->y);
    d.z = q31_saturate(q31_wide{at[2]} - model_vp->z);
    return d;
}

int32_t get_morv_range_to_target()
{
    // No target also reads as range 0, so a caller that compares the range has to test for the
    // target itself.
    if (current_target.type == target_kind_none)
        return 0;
    vec3d d = offset_to_current_target();
    return get_3d_range(d.x, d.y, d.z);
}

int32_t get_morv_target_in_range()
{
    if (current_target.type == target_kind_none || !valid_weapon(current_weapon))
        return 0;
    int32_t r = get_morv_range_to_target();
    const weapon_record& w = weapons_data[current_weapon];
    // Both limits count as in range. target_in_missile_range_and_visual_cone leaves the upper one
    // out, so at exactly max_range the two answers differ.
    return r >= w.min_range && r <= w.max_range ? 1 : 0;
}

int32_t target_in_missile_range_and_visual_cone()
{
    // The result has three values: -1 too near, 0 no target, too far or behind, and 1 good to
    // fire. Used as a plain truth value, -1 would pass for yes.
    if (current_target.type == target_kind_none || !valid_weapon(current_weapon) || !model_vp)
        return 0;
    const weapon_record& w = weapons_data[current_weapon];
    // 1. The offset, and the way a moving target goes.
    vec3d d = offset_to_current_target();
    // Stays zero for ground objects and fixed points, so no lead is added. Their heading vector is
    // not zero and would shift the point if it were used.
    int32_t u[3] = {};
    if (current_target.type == target_kind_mobile_object)
        get_target_heading_vector(&current_target, u);
    // 2. Where it will be after the round's flight.
    double lead = std::trunc(double(get_target_speed(&current_target)) * w.flight_time * 0.005);
    // The factor 0.005 makes flight_time count in 200ths of a second: 400 is two seconds, and at
    // 256000 units a second the target moves 512000. The limits are needed because converting a
    // double outside the int32_t range is undefined.
    int32_t lead_distance = lead > 2147483647.0 ? 2147483647 : lead < -2147483647.0 ? -2147483647 : int32_t(lead);
    vec3d ahead{q31_saturate(q31_wide{d.x} + q31_mul(u[0], lead_distance)),
                q31_saturate(q31_wide{d.y} + q31_mul(u[1], lead_distance)),
                q31_saturate(q31_wide{d.z} + q31_mul(u[2], lead_distance))};
    // 3. In range, and ahead of the aircraft.
    int32_t r = get_3d_range(ahead.x, ahead.y, ahead.z);
    if (r < w.min_range)
        return -1;
    if (r >= w.max_range)
        return 0;
    // Elements 3 to 5 of the matrix are the forward axis. The sign of the dot product is all that
    // is used, so anything up to 90 degrees off the nose passes.
    const int32_t* forward = &model_vp->matrix[3];
    q31_wide dot = q31_product(ahead.x, forward[0]) + q31_product(ahead.y, forward[1]) +
                   q31_product(ahead.z, forward[2]);
    return dot >= 0 ? 1 : 0;
}

void update_weapon_fire_capability()
{
    if (current_target.type == target_kind_none || get_morv_current_weapon_rounds_left() <= 0) {
        weapon_fire_capability = 0;
        return;
    }
    int32_t r = target_in_missile_range_and_visual_cone();
    // Folds too near into no. The stored value is as old as the last update, since
    // get_weapon_fire_capability works nothing out.
    weapon_fire_capability = r < 0 ? 0 : r;
}

int32_t get_weapon_fire_capability() { return weapon_fire_capability; }

// 1 when the cloud layer lies between the two heights or either is in it.
static bool cloud_between(int32_t z1, int32_t z2)
{
    if (!(game_visual_config.flags & visual_clouds) || game_visual_config.cloud_top <= game_visual_config.cloud_base)
        return false;
    // Sorting the heights lets one overlap test do. For a layer from 1000 to 2000, heights 500 and
    // 3000 give true, as the line passes through it, and 500 and 900 give false, both lying below.
    int32_t low = z1 < z2 ? z1 : z2;
    int32_t high = z1 < z2 ? z2 : z1;
    return high >= game_visual_config.cloud_base && low <= game_visual_config.cloud_top;
}

static int32_t work_out_firing_solution()
{
    // The first test that fails gives the code: 7 not armed, 1 nothing to aim with, 4 too far, 5
    // too near, 6 cloud, 9 terrain. Changing the order changes the answer when several hold; a
    // distant target behind cloud reads 4.
    if (!armed)
        return 7;
    if (current_target.type == target_kind_none || !model_vp || !valid_weapon(current_weapon))
        return 1;
    const weapon_record& w = weapons_data[current_weapon];
    int32_t range = get_morv_range_to_target();
    if (range > w.max_range)
        return 4;
    if (range < w.min_range)
        return 5;
    // Cloud and terrain matter to these two seekers; a weapon with another seeker goes on without
    // either test.
    if (w.seeker == 1 || w.seeker == 3) {
        int32_t at[3] = {};
        get_target_position(&current_target, at);
        if (cloud_between(model_vp->z, at[2]))
            return 6;
        const int32_t from[3] = {model_vp->x, model_vp->y, model_vp->z};
        if (!terrain_weighted_los_clear(from, at, 3))
            return 9;
    }
    if (current_weapon == 18) {
        // Within the seeker cone about the aircraft's nose.
        vec3d d = offset_to_current_target();
        const int32_t* forward = &model_vp->matrix[3];
        // The part of the offset along the nose, in world units: dividing by 2 to the 31st turns
        // the Q31 axis back into fractions. Doubles keep the products and squares from
        // overflowing.
        double along = (double(d.x) * forward[0] + double(d.y) * forward[1] + double(d.z) * forward[2]) / 2147483648.0;
        double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        // The spread is a binary angle with 2 to the 31st as half a turn, so 536870912 is 45
        // degrees.
        double cone = double(static_cast<uint32_t>(w.spread)) * (std::numbers::pi / 2147483648.0);
        // Comparing with length times cosine needs neither a division nor an arc cosine: at 45
        // degrees and a length of 1000, the part along the nose must be at least about 707. A
        // target at no distance has no direction and gives 8.
        return length > 0.0 && along >= length * std::cos(cone) ? 3 : 8;
    }
    if (current_weapon == 19)
        return 8;
    return 2;
}

int32_t current_weapon_can_hit_target()
{
    static int32_t worked_out_at = -1;
    static int32_t solution;
    // Worked out once for each clock value, however many callers ask. A change of weapon, target
    // or arming within the same tick shows when the clock moves on.
    if (worked_out_at == game_clock_time)
        return solution;
    worked_out_at = game_clock_time;
    solution = work_out_firing_solution();
    return solution;
}

// The turret's intercept point; nothing on the player's aircraft sets it.
static int32_t turret_gun_intercept[3];

void get_turret_gun_impact_point(int32_t out[3])
{
    if (!out)
        return;
    for (int32_t i = 0; i < 3; i++)
        out[i] = turret_gun_intercept[i];
}

// ---- Payload weight ---------------------------------------------------------------------------------------

void set_initial_payload_weight(int32_t pounds) { current_payload_weight = static_cast<float>(pounds); }

static void lighten_payload(float pounds)
{
    // With infinite weapons nothing is used up, so the weight stays. Otherwise it stops at 0 and
    // never goes negative.
    if (infinite_weapons)
        return;
    current_payload_weight -= pounds;
    if (current_payload_weight < 0.0f)
        current_payload_weight = 0.0f;
}

void weapon_update_current_payload_weight(int32_t type)
{
    // One call takes off the table weight once, whatever the number of rounds involved; an unknown
    // type changes nothing.
    if (valid_weapon(type))
        lighten_payload(weapons_data[type].weight);
}

void sensor_update_current_payload_weight(int32_t sensor)
{
    if (sensor >= 0 && sensor < sensor_types)
        lighten_payload(sensors_data[sensor].weight);
}

float get_current_payload_weight() { return current_payload_weight; }

// ---- Viewpoints ---------------------------------------------------------------------------------------------

static viewpoint launch_viewpoint;
// Each of the three getters returns a pointer to its own static viewpoint, which its next call
// overwrites. Copy the value to keep it longer.
static viewpoint jettison_viewpoint;
static viewpoint sensor_viewpoint;

static viewpoint aircraft_viewpoint()
{
    return model_vp ? *model_vp : viewpoint{};
}

// The sub-object at the map's path; none where the model lacks one. Only a depth outside
// 1..max_depth is fatal.
static object_3d_instance* walk_map(const hardpoint_map_entry& map, int32_t max_depth, const char* fatal_text)
{
    // The depth tells how many path entries count, the rest being filler. Pylons allow 3 and
    // sensors 2.
    if (map.depth < 1 || map.depth > max_depth) {
        debug_log_fatal_long("%s", vekweap_path, __LINE__, fatal_text);
        return nullptr;
    }
    return get_sub_object(model_3d, map.path, map.depth);
}

static object_3d_instance* hardpoint_pylon(int32_t hardpoint)
{
    // The hardpoint indexes the map unchecked, so the callers test its range first.
    return walk_map(vek_hardpoint_map[hardpoint], 3, "Weapon Hardpoint Map incorrectly accessed!");
}

static int32_t child_count(const object_3d_instance* o)
{
    // The count is held in the low bits of the flags and has to be masked out. A missing object or
    // child list counts as 0.
    return o && o->sub_objects ? static_cast<int32_t>(o->flags & instance_sub_object_count_mask) : 0;
}

static viewpoint world_viewpoint_of(const object_3d_instance* o)
{
    return o && o->world ? *o->world : aircraft_viewpoint();
}

const viewpoint* get_morv_weapon_launch_viewpoint(int32_t type)
{
    // Cleared before anything else, so that every early return leaves it 0 and the offset of an
    // earlier launch is not taken for this one.
    launch_offset_supplied = 0;
    // 1. The dispensers sit 5 ft below the aircraft's origin.
    if (type == flare_weapon || type == chaff_weapon) {
        launch_viewpoint = aircraft_viewpoint();
        // At 256 units to the foot, 1280 is the 5 ft. It is taken off the world height, so the
        // point lies straight below even when the aircraft is banked.
        launch_viewpoint.z = q31_saturate(q31_wide{launch_viewpoint.z} - 1280);
        return &launch_viewpoint;
    }
    if (!(type == 11 || (type >= 21 && type <= 47) || type == 49)) {
        debug_log_fatal_long("Tried to get launch viewpoint for illegal/unknown weapon type", vekweap_path, __LINE__);
        launch_viewpoint = {};
        return &launch_viewpoint;
    }
    // 2. The type's next store: its pylon, and on it the store itself where the model has it.
    int32_t hardpoint = vek_weapons.first_hardpoint[type];
    // A type with no rounds on any hardpoint has -1 here and starts from the aircraft itself.
    if (hardpoint < 0 || hardpoint >= vek_hardpoint_count) {
        launch_viewpoint = aircraft_viewpoint();
        return &launch_viewpoint;
    }
    object_3d_instance* sub = hardpoint_pylon(hardpoint);
    const hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    // The selected store counts from 1, with 0 for none: 0 becomes -1 and fails the test below,
    // which leaves the pylon as the launch point.
    int32_t store = h.selected_store - 1;
    if (sub && h.pylon_type != 0 && store >= 0 && store <= child_count(sub)) {
        object_3d_instance* child = nullptr;
        // A single store is the pylon's first child itself. Several hang one level deeper, so
        // selected store 3 is looked up at path {0, 2}.
        if (GetPayloadQuantity(hardpoint) == 1) {
            const int32_t path[1] = {0};
            child = get_sub_object(sub, path, 1);
        } else {
            const int32_t path[2] = {0, store};
            child = get_sub_object(sub, path, 2);
        }
        if (child)
            sub = child;
    }
    if (!sub || !sub->world || !model_vp) {
        launch_viewpoint = aircraft_viewpoint();
        return &launch_viewpoint;
    }
    launch_viewpoint = *sub->world;
    // 3. Where the store sits in the aircraft's axes, for the round to keep.
    vec3d d{q31_saturate(q31_wide{launch_viewpoint.x} - model_vp->x),
            q31_saturate(q31_wide{launch_viewpoint.y} - model_vp->y),
            q31_saturate(q31_wide{launch_viewpoint.z} - model_vp->z)};
    vec3d in_axes{};
    mat_mul_vec3d(model_vp->matrix, &d, &in_axes);
    launch_offset[0] = in_axes.x;
    launch_offset[1] = in_axes.y;
    launch_offset[2] = in_axes.z;
    // Set once all three offsets are written. While it is 0 launch_offset may hold values from an
    // earlier launch, so a reader has to test it first.
    launch_offset_supplied = 1;
    return &launch_viewpoint;
}

const viewpoint* get_morv_weapon_jettison_viewpoint(int32_t hardpoint, int32_t store_count)
{
    if (hardpoint < 0 || hardpoint >= vek_hardpoint_count) {
        debug_log_fatal_long("Hardpoint does not exist on Vek", vekweap_path, __LINE__);
        jettison_viewpoint = aircraft_viewpoint();
        return &jettison_viewpoint;
    }
    object_3d_instance* sub = hardpoint_pylon(hardpoint);
    // The count includes the store about to go, so with three left the outermost index is 2. With
    // a count of 0, or where the model lacks the child, the pylon's own place is used.
    int32_t store = store_count - 1;
    if (sub && vek_weapons.hardpoint[hardpoint].pylon_type != 0 && store >= 0 && store < child_count(sub)) {
        const int32_t path[1] = {store};
        if (object_3d_instance* child = get_sub_object(sub, path, 1))
            sub = child;
    }
    jettison_viewpoint = world_viewpoint_of(sub);
    return &jettison_viewpoint;
}

const viewpoint* get_vek_sensor_launch_viewpoint(int32_t station)
{
    if (station < 0 || station >= vek_pod_stations) {
        debug_log_fatal_long("pod does not exist on Vek", vekweap_path, __LINE__);
        sensor_viewpoint = aircraft_viewpoint();
        return &sensor_viewpoint;
    }
    // A station whose sub-object or world position is missing falls back to the aircraft's
    // viewpoint.
    sensor_viewpoint = world_viewpoint_of(walk_map(vek_sensor_map[station], 2, "Sensor Hardpoint Map incorrectly accessed!"));
    return &sensor_viewpoint;
}

void store_morv_weapons() { note_call("store_morv_weapons"); }
void restore_morv_weapons() { note_call("restore_morv_weapons"); }

} // namespace skarn
