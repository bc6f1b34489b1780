// source/warmodel/cap.cpp
#include "source/warmodel/cap.h"

#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/ewr.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps for each side a list of opposing aircraft that its radar sees over its own sectors, and
// sends its patrol aircraft after them. Set-up numbers the patrol and makes the first scan;
// afterwards a request for an intruder renews lists that have grown too old. The number is the
// aircraft's slot in its side's record, where the intruder last chosen for it is remembered. A
// chase then alternates between the intruder itself and a fixed point where it was last seen, told
// apart by the type of the drone's target.
static const char cap_path[] = "\\source\\warmodel\\cap";

cap_side_record allied_CAP_data, enemy_CAP_data;
// A new scan resets the counts but does not clear the entries, so readers must stop at the count.
target_handle* allied_target_list[cap_target_list_size];
target_handle* enemy_target_list[cap_target_list_size];
int32_t allied_target_count, enemy_target_count;
int32_t last_scan_time;

// ---- Set-up --------------------------------------------------------------------------------------

// Numbers the drones of a patrol, each task drone followed by its formation members, so that a
// patrol flown in formation has an index for every aircraft that searches.
static void number_cap_drone(drone_record* drone, cap_side_record* record, const char* too_many, int32_t line)
{
    if (record->count >= cap_aircraft_limit)
        debug_log_fatal_long(too_many, cap_path, line, cap_aircraft_limit);
    // The index is unique within one side's patrol only; both sides count from 0.
    const int32_t index = record->count++;
    drone->cap_index = static_cast<uint8_t>(index);
    record->assigned_targets[index] = nullptr;
    for (int32_t& word : record->spare_words[index])
        word = 0;
}

void initialise_CAP_system()
{
    // Each side has a single record, so a second patrol task would overwrite the numbering of the
    // first.
    bool allied_found = false, enemy_found = false;
    for (task_record* task = get_first_task(); task; task = get_next_task(task)) {
        if (get_task_type(task) != 15)
            continue;
        cap_side_record* record = nullptr;
        const char* too_many = nullptr;
        if (task->side == 1) {
            if (allied_found)
                debug_log_fatal_long("More than one allied CAP task present", cap_path, __LINE__);
            allied_found = true;
            record = &allied_CAP_data;
            too_many = "Too many drones in allied CAP task, limit %d";
        } else if (task->side == 2) {
            if (enemy_found)
                debug_log_fatal_long("More than one enemy CAP task present", cap_path, __LINE__);
            enemy_found = true;
            record = &enemy_CAP_data;
            too_many = "Too many drones in enemy CAP task, limit %d";
        } else {
            debug_log_fatal_long("Combat Air Patrol not on either side", cap_path, __LINE__);
            continue;
        }
        record->count = 0;
        record->spare_word = 0;
        // A task drone with two members followed by a lone drone gives the indices 0, 1, 2 and 3.
        for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
            number_cap_drone(d, record, too_many, __LINE__);
            for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
                number_cap_drone(m, record, too_many, __LINE__);
        }
    }
    for (int32_t i = 0; i < cap_target_list_size; i++)
        allied_target_list[i] = enemy_target_list[i] = nullptr;
    allied_target_count = enemy_target_count = 0;
    last_scan_time = 0;
    // Runs last because it fills the lists just cleared and replaces the scan time of 0 with the
    // current clock.
    do_cap_scan();
}

// ---- The scan ------------------------------------------------------------------------------------

void insert_target_in_allied_cap(target_handle* target)
{
    // When the list is full further intruders are dropped, so those from sectors scanned later are
    // the ones left out.
    if (allied_target_count < cap_target_list_size)
        allied_target_list[allied_target_count++] = target;
}

void insert_target_in_enemy_cap(target_handle* target)
{
    if (enemy_target_count < cap_target_list_size)
        enemy_target_list[enemy_target_count++] = target;
}

// The intruders of one side's record that the other side's radar sees above its floor.
static void scan_intruders(const war_model_sector_side* intruders, int32_t (*floor)(int32_t, int32_t),
                           void (*insert)(target_handle*))
{
    // The count may exceed the stored entries, so it is cut to the size of the list before
    // reading.
    const int32_t listed = intruders->air_count < war_model_list_size ? intruders->air_count : war_model_list_size;
    for (int32_t i = 0; i < listed; i++) {
        target_handle* t = intruders->air_list[i];
        if (!t)
            continue;
        int32_t at[3];
        get_target_position(t, at);
        // An aircraft exactly at the radar floor is not listed; it has to be above it.
        if (at[2] > floor(at[0], at[1]))
            insert(t);
    }
}

void do_cap_scan()
{
    allied_target_count = enemy_target_count = 0;
    for (int32_t x = 0; x < war_model_sectors; x++)
        for (int32_t y = 0; y < war_model_sectors; y++) {
            const war_model_cell& cell = war_model[x][y];
            // A sector needs records of both sides; with only the intruders' record present it
            // adds nothing to the lists.
            if (!cell.allied || !cell.enemy)
                continue;
            // The low three bits of side name the holder. Aircraft over a sector held by neither 1
            // nor 2 enter no list.
            const int32_t holder = gameplay_data[x][y].side & 7;
            // Status 0 is required of the holder's radar, so a sector without it reports no
            // intruders.
            if (holder == 1 && get_allied_EWR_status(x, y) == 0)
                scan_intruders(cell.enemy, get_allied_EWR_floor, insert_target_in_allied_cap);
            if (holder == 2 && get_enemy_EWR_status(x, y) == 0)
                scan_intruders(cell.allied, get_enemy_EWR_floor, insert_target_in_enemy_cap);
        }
    last_scan_time = game_clock_time;
}

// ---- Choosing an intruder --------------------------------------------------------------------------

static int32_t range_between(const drone_record* drone, const int32_t at[3])
{
    return get_approx_3d_range(at[0] - drone->position.x, at[1] - drone->position.y, at[2] - drone->position.z);
}

static int32_t range_to(const drone_record* drone, target_handle* target)
{
    int32_t at[3];
    get_target_position(target, at);
    return range_between(drone, at);
}

target_handle* get_CAP_target(drone_record* drone, cap_side_record* record, const int32_t* count,
                              target_handle* const* list)
{
    if (last_scan_time + cap_scan_interval < game_clock_time)
        do_cap_scan();
    // The count is read after the scan: a list just made afresh is read to its new length.
    if (*count == 0 || get_drone_speed(drone) == 0)
        return nullptr;
    // Doubled in 64 bits so that a large attention level cannot overflow.
    const int64_t limit = 2 * int64_t{drone->attention_level};
    target_handle* chosen = nullptr;
    int32_t nearest = 0;
    for (int32_t i = 0; i < *count; i++) {
        // Closeness to the flight path comes before range. With a limit of 10000, an intruder at
        // range 12000 but 11000 off the path loses to one at 30000 that is 9000 off it.
        if (target_proximity_to_flight_path(drone, list[i]) > limit)
            continue;
        const int32_t range = range_to(drone, list[i]);
        // At equal range the one listed first stays chosen.
        if (!chosen || range < nearest) {
            chosen = list[i];
            nearest = range;
        }
    }
    // Remembered by index, so that search_last_position can find the intruder again after the
    // drone's target has become a fixed point. When nothing is chosen the earlier entry stays.
    if (chosen && drone->cap_index < cap_aircraft_limit)
        record->assigned_targets[drone->cap_index] = chosen;
    return chosen;
}

target_handle* get_allied_CAP_target(drone_record* drone)
{
    return get_CAP_target(drone, &allied_CAP_data, &allied_target_count, allied_target_list);
}

target_handle* get_enemy_CAP_target(drone_record* drone)
{
    return get_CAP_target(drone, &enemy_CAP_data, &enemy_target_count, enemy_target_list);
}

// ---- The patrol aircraft's acquisition ---------------------------------------------------------------

static bool enemy_side(const drone_record* drone)
{
    // Any side other than 2 is handled as allied by the functions below.
    return get_drone_side(drone) == 2;
}

static int32_t side_floor(const drone_record* drone, const int32_t at[3])
{
    return enemy_side(drone) ? get_enemy_EWR_floor(at[0], at[1]) : get_allied_EWR_floor(at[0], at[1]);
}

static target_handle* side_radar(const drone_record* drone, const int32_t at[3])
{
    return enemy_side(drone) ? get_enemy_EWR(at[0], at[1]) : get_allied_EWR(at[0], at[1]);
}

// 1.5 times the maximum range of the drone's chosen weapon.
static int64_t reach(drone_record* drone)
{
    const int32_t weapon = get_drone_weapon_type(drone);
    // Without a valid weapon the reach is 0, so no range counts as within it.
    if (weapon <= 0 || weapon >= weapon_name_count)
        return 0;
    // A maximum range of 8000 gives 12000. The multiplication comes first, in 64 bits, to keep the
    // half without overflow.
    return int64_t{weapons_data[weapon].max_range} * 3 / 2;
}

static void take_cap_target(drone_record* drone)
{
    target_handle* intruder = enemy_side(drone) ? get_enemy_CAP_target(drone) : get_allied_CAP_target(drone);
    if (!intruder)
        return;
    const drone_record* intruder_drone = get_target_as_drone_func(intruder);
    // A class 1 drone goes only after drones of class 1; for any other intruder it is left without
    // a target.
    if (drone->drone_class == 1 && (!intruder_drone || intruder_drone->drone_class != 1)) {
        drone->flags &= ~drone_flag_cap_target;
        return;
    }
    drone->target = intruder;
    drone->flags |= drone_flag_attacking | drone_flag_cap_target;
    drone->flags &= ~drone_flag_retreat;
    // The time to reach it, in whole seconds first; a patrol aircraft standing still may look
    // again at once.
    const int32_t speed = get_drone_speed(drone);
    // Range 25000 at speed 300 gives 83 whole seconds, so 83000 ticks; an intruder less than a
    // second away gives no wait.
    const int32_t wait = speed > 0 ? 1000 * (range_to(drone, intruder) / speed) : 0;
    drone->reaction_time = game_clock_time + wait;
}

// An intruder the drone was sent after: kept while radar sees it or it is within reach, else
// chased to where it was last seen.
static void follow_intruder(drone_record* drone)
{
    int32_t at[3];
    get_target_position(drone->target, at);
    // The radar asked is the one covering the intruder's position, not the patrol aircraft's.
    target_handle* radar = side_radar(drone, at);
    const bool radar_lost = radar && get_target_status(radar) == 1;
    // Either condition is enough: an intruder under the radar floor is still followed while it is
    // within 1.5 times weapon range.
    const bool seen = at[2] >= side_floor(drone, at) || range_between(drone, at) < reach(drone);
    // A radar with status 1 ends the pursuit even of an intruder within reach, whereas having no
    // radar there at all does not.
    if (seen && !radar_lost)
        return;
    // The intruder itself stays in assigned_targets and the CAP flag stays set, so the next call
    // goes on in search_last_position.
    drone->target = designate_fixed_point_target(at);
}

// At the last known position: the intruder is taken again when radar sees it, or when it is
// within reach there with the radar working; otherwise the chase ends.
static void search_last_position(drone_record* drone)
{
    cap_side_record& record = enemy_side(drone) ? enemy_CAP_data : allied_CAP_data;
    target_handle* intruder = drone->cap_index < cap_aircraft_limit ? record.assigned_targets[drone->cap_index] : nullptr;
    // With nothing remembered, or an intruder of status 1, there is no one left to look for and
    // the chase ends early.
    if (!intruder || get_target_status(intruder) == 1) {
        drone_release_target(drone);
        return;
    }
    int32_t at[3];
    get_target_position(intruder, at);
    if (at[2] > side_floor(drone, at)) {
        // The point is released before the assignment overwrites the drone's pointer to it.
        release_target_sanely(drone->target);
        drone->target = intruder;
        return;
    }
    int32_t point[3];
    get_target_position(drone->target, point);
    const int64_t r = reach(drone);
    // Until the point is within reach the drone keeps flying toward it, and only the floor test
    // above can bring the intruder back.
    if (range_between(drone, point) >= r)
        return;
    target_handle* radar = side_radar(drone, at);
    // Near the point, the intruder must be within reach from the drone's own position and its
    // radar must exist with status 0.
    if (range_between(drone, at) < r && radar && get_target_status(radar) == 0) {
        release_target_sanely(drone->target);
        drone->target = intruder;
        return;
    }
    drone_release_target(drone);
}

void cap_drone_aquire_target(drone_record* drone)
{
    if (drone->cap_index == not_a_cap_aircraft)
        debug_log_fatal_long("Non-CAP drone trying to get target from CAP system", cap_path, __LINE__);
    if (!drone->target) {
        // The ordinary search goes first, so a target the aircraft finds by itself has priority
        // over the intruder list.
        basic_aircraft_aquire_target(drone);
        if (drone->target) {
            // Without the flag later calls leave this target alone instead of treating it as a
            // chase.
            drone->flags &= ~drone_flag_cap_target;
            return;
        }
        take_cap_target(drone);
        return;
    }
    if (!(drone->flags & drone_flag_cap_target))
        return;
    // Target kinds other than these two are left unchanged.
    if (drone->target->type == target_kind_mobile_object)
        follow_intruder(drone);
    else if (drone->target->type == target_kind_fixed_point)
        search_last_position(drone);
}

} // namespace skarn
