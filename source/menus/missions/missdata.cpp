// source/menus/missions/missdata.cpp
#include "source/menus/missions/missdata.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/wrecks.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_zones.h"
#include "source/drone/drone.h"
#include "source/drone/shipair.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/maps/map.h"
#include "source/menus/maps/payload.h"
#include "source/menus/maps/targets.h"
#include "source/menus/missions/command.h"
#include "source/menus/missions/misscan.h"
#include "source/menus/missions/missfile.h"
#include "source/menus/missions/missions.h"
#include "source/menus/missions/misssel.h"
#include "source/models/atmos.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/weapons.h"
#include "source/weather.h"

namespace skarn {

// Rebuilds the mission world from the text of a .dta file: tasks, drones, routes, the carrier's
// deck, targets, weather and debriefing settings. The two loaders clear the old state, read the
// file and pass its lines to process_mission_data. A tag line sets current_tag and may make a task
// or drone; the value lines after it are scanned by that tag and go to task_value, drone_value or
// world_value, which work on the records made current before them, so the order of lines matters.
// Faults are noted in mission_file, and the loaders test for them and clear away the half-built
// world.
static const char source[] = "\\source\\menus\\missions\\missdata";

int32_t wp_cntr;
drone_record* loading_carrier;
target_record* current_target_record;
dead_static_record* firstp;
dead_static_record* lastp;
int32_t destroy_x[max_destroy_markers];
int32_t destroy_y[max_destroy_markers];
int32_t destroy_count;

// The .dta tags by their ids.
enum : int32_t {
    // An id without a number continues from the one before, which makes t_waypoint 39. The ids
    // must agree with the tables in misscan.cpp, where 39 takes 25 integers; an enumerator
    // inserted in a run shifts the ones after it up to the next explicit number.
    t_task = 24, t_user_task, t_side, t_task_type, t_battle_cell, t_drone, t_drone_id, t_drone_type,
    t_formation_type, t_carrier_formation_data, t_carrier_drone_data, t_drone_start, t_kill_failure,
    t_kill_success, t_kill_outstanding, t_waypoint, t_start_waypoint,
    t_wind_direction = 52, t_wind_speed, t_weather_condition, t_infinite_weapons = 56,
    t_laser_timeout = 60, t_time, t_time_with_seconds, t_weapon = 70, t_gameplay = 80,
    t_gameplay_sides, t_gameplay_aaa, t_gameplay_sam, t_gameplay_tanks, t_gameplay_apc,
    t_gameplay_recon, t_gameplay_laser, t_gameplay_keep, t_gameplay_extra, t_failure_count,
    t_success_count, t_outstanding_count, t_destroy, t_laser_designated = 96, t_drone_cargo,
    t_drone_onboard, t_drone_notify, t_drone_explode, t_drone_unarmed, t_humans_loaded_count,
    t_humans_deployed_count, t_random_task, t_conditional_task, t_intelligence,
    t_command_user_squadron, t_reserve_forces, t_store_stockpiles, t_conditional_wind, t_cloaking,
    t_difficulty, t_mission_number, t_mission_played, t_total_mission_time, t_total_flying_time,
    t_conditional_group, t_conditional_status, t_key_task, t_task_id, t_design_mission,
    t_random_status, t_airfield_status, t_airfield_number, t_diversion_airfield_number,
    t_destroyed_status, t_gameplay_aaa_destroyed, t_gameplay_sam_destroyed,
    t_gameplay_tanks_destroyed, t_gameplay_apc_destroyed, t_gameplay_enemy_aaa_reserve,
    t_gameplay_enemy_sam_reserve, t_gameplay_enemy_tanks_reserve, t_gameplay_enemy_apc_reserve,
    t_gameplay_allied_aaa_reserve, t_gameplay_allied_sam_reserve, t_gameplay_allied_tanks_reserve,
    t_gameplay_allied_apc_reserve, t_gameplay_major_installations, t_gameplay_target_record,
    t_gameplay_target_total_records, t_gameplay_target_drone_list, t_gameplay_target_record_wrecks,
    t_drone_landing_co_ords, t_drone_target_record, t_drone_target_drone_list,
    t_command_drone_id_number, t_drone_task_type, t_user_skarn_target_weapons, t_supply_convoy,
    t_wreckage_data, t_statics_destroyed, t_random_drone = 154, t_random_drone_status,
    t_attack_user_squadron, t_debrief_key_sector, t_debrief_key_task, t_debrief_key_installation,
    t_debrief_max_missions, t_debrief_max_time, t_debrief_max_flying_time,
    t_debrief_intell_min_values, t_debrief_logic, t_task_priority = 166,
};

// The stores of a STORE STOCKPILES line, in the line's order, as places in the task's counts.
static const int32_t stockpile_line_order[task_stockpiles] = {
    3,  4,  5,  6,  7,  9,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 24, 23, 25, 26, 27, 28, 29, 1,  2,  35, 36, 0,  30, 31, 32, 33, 34,
};

// ---- The file being read ----------------------------------------------------------------------------
// What this file has made current: a value line of a task or a drone needs one made by this
// file (a state file may be read after others, whose records are not this file's to change).

static task_record* file_task;
static drone_record* file_drone;

static void begin_world_read()
{
    file_task = nullptr;
    file_drone = nullptr;
    loading_carrier = nullptr;
    current_target_record = nullptr;
    wp_cntr = 0;
    current_tag = tag_unknown;
}

// A fault of the file: fatal in a shipped file, otherwise kept and the file refused.
static void refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void refuse(const char* format, ...)
{
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mission_file_fault(text);
}

static bool faulty()
{
    // The fault line doubles as the failure flag. Callers test it after steps that return nothing,
    // such as make_carrier, to learn whether they went through.
    return mission_file.fault_line != 0;
}

// An index taken from the file within first..last, else the file is refused.
static bool in_range(int32_t value, int32_t first, int32_t last, const char* what)
{
    // Both ends belong to the range. A hardpoint of 12 is refused with "hardpoint 12 is outside
    // 1-11", and the caller then leaves the value unused.
    if (value >= first && value <= last)
        return true;
    refuse("%s %d is outside %d-%d", what, value, first, last);
    return false;
}

static bool drone_pool_has_room(int32_t needed)
{
    // Records from last_drone_cntr on are unused, so the quick test looks at those alone. Failing
    // that, gaps below the counter are added: with 3 records beyond it and 5 needed, the loop
    // stops once it has found 2 that are not in use.
    if (max_drones - last_drone_cntr >= needed)
        return true;
    int32_t free_records = max_drones - last_drone_cntr;
    for (int32_t i = 0; i < last_drone_cntr && free_records < needed; i++)
        free_records += drone_data[i].in_use ? 0 : 1;
    return free_records >= needed;
}

static bool waypoint_pool_has_room()
{
    // As with the drones, room at the end is tried first and then a gap; one free record is
    // enough, since a waypoint line makes one waypoint.
    if (last_waypoint < max_waypoints)
        return true;
    for (int32_t i = 0; i < last_waypoint; i++)
        if (!waypoint_data[i].in_use)
            return true;
    return false;
}

// A formation of up to 16 drones, or a carrier's deck crew and tractors, is made at once.
constexpr int32_t drones_made_at_once = 1 + deck_crew_slots + deck_tractor_slots;

static bool shape_exists(int32_t shape, const char* what)
{
    // The bounds are tested before the lookup, so find_3d_object_header is not called with a
    // number from the file that lies outside the library.
    if (shape >= 0 && shape < num_3d_objects && find_3d_object_header(shape))
        return true;
    refuse("%s %d: no such shape in the library", what, shape);
    return false;
}

// ---- World clearing ---------------------------------------------------------------------------------

void clear_all_mission_data()
{
    // Noon, as 12 hours of 720000 ticks; it holds unless the file gives a time of its own.
    mission_time_of_day = 8640000;
    destroy_all_tasks();
    destroy_all_gameplay_data();
    clear_destroy_markers();
    destroy_all_target_records();
    destroy_all_major_installation_records();
    destroy_all_interceptor_sector_records();
    initialise_weapons();
    initialise_aircraft_carriers();
    delete_dead_static_list();
}

static void clear_carrier()
{
    // The carrier's state is not part of clear_all_mission_data, so whoever clears the whole world
    // for a new load calls this as well.
    clear_carrier_data();
    initialise_carrier_mission_data();
}

// ---- Dead statics -----------------------------------------------------------------------------------

void add_dead_static_to_list(int32_t shape, int32_t sector_x, int32_t x_offset, int32_t sector_y,
                             int32_t y_offset)
{
    // The arguments run sector then offset for each axis, while the record holds both sectors and
    // then both offsets, so the initialiser changes their order. The new node takes lastp as its
    // back link and becomes the tail.
    auto* node = static_cast<dead_static_record*>(std::calloc(1, sizeof(dead_static_record)));
    if (!node)
        return;
    *node = {shape, sector_x, sector_y, x_offset, y_offset, nullptr, lastp};
    // firstp and lastp are either both null or both set; an empty list is recognised by lastp and
    // gets its head here.
    if (lastp)
        lastp->next = node;
    else
        firstp = node;
    lastp = node;
}

void delete_dead_static_list()
{
    while (firstp) {
        dead_static_record* next = firstp->next;
        std::free(firstp);
        firstp = next;
    }
    // Without this the next addition would link its node to freed memory and leave firstp null.
    lastp = nullptr;
}

void set_static_destroyed(int32_t shape, int32_t sector_x, int32_t x_offset, int32_t sector_y,
                          int32_t y_offset)
{
    // The object is found by its exact offsets within the sector; the shape takes no part in the
    // match and is just passed on to the list. The first match is marked and ends the search, and
    // without a match nothing is recorded.
    ground_object_list list = get_static_sector_list(sector_x, sector_y);
    for (int32_t i = 0; i < list.count; i++) {
        ground_object_entry* e = &list.entries[i];
        // The stored fields have 16 bits, so the arguments are narrowed for the comparison. The
        // range tests beside it stop an offset of 65541 from matching an object at 5.
        if (ground_object_field_value(e, ground_object_x_field) != static_cast<uint16_t>(x_offset) ||
            ground_object_field_value(e, ground_object_y_field) != static_cast<uint16_t>(y_offset) ||
            x_offset < 0 || x_offset > 0xFFFF || y_offset < 0 || y_offset > 0xFFFF)
            continue;
        // The destroyed bit is added to the flags already there, so the object keeps its others.
        set_ground_object_field(e, ground_object_flags_field,
                                static_cast<uint16_t>(ground_object_flags(e) | ground_object_destroyed));
        add_dead_static_to_list(shape, sector_x, x_offset, sector_y, y_offset);
        return;
    }
}

// ---- Destroy markers --------------------------------------------------------------------------------

void clear_destroy_markers()
{
    // Resetting the count is enough: the coordinates beyond it are not read and are overwritten by
    // later additions.
    destroy_count = 0;
}

void add_destroy_marker(int32_t x, int32_t y)
{
    // Once the table is full, further markers are dropped without a fault.
    if (destroy_count >= max_destroy_markers)
        return;
    destroy_x[destroy_count] = x;
    destroy_y[destroy_count] = y;
    destroy_count++;
}

int get_destroy_marker(int32_t n, int32_t* x, int32_t* y)
{
    // Outside the table the caller's x and y stay as they were, so the result has to be tested
    // before they are used.
    if (n < 0 || n >= destroy_count)
        return 0;
    *x = destroy_x[n];
    *y = destroy_y[n];
    return 1;
}

void remove_destroy_marker(int32_t x, int32_t y)
{
    if (destroy_count <= 0)
        return;
    // Takes out the marker nearest to the point, however far away it is. With markers at x 10 and
    // 50 on one row, a call for x 40 measures 30 and 10 and removes the second.
    int32_t best = 0;
    double best_distance = 0;
    for (int32_t i = 0; i < destroy_count; i++) {
        // The differences need 33 bits and their squares more than 64.
        const double dx = static_cast<double>(static_cast<int64_t>(destroy_x[i]) - x);
        const double dy = static_cast<double>(static_cast<int64_t>(destroy_y[i]) - y);
        const double d = std::sqrt(dx * dx + dy * dy);
        // The first marker seeds the comparison. Later ones must be strictly nearer, so of two at
        // the same distance the earlier goes.
        if (i == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    // The markers above the gap move down one place, which keeps their order and leaves no hole
    // for get_destroy_marker to return.
    for (int32_t i = best; i + 1 < destroy_count; i++) {
        destroy_x[i] = destroy_x[i + 1];
        destroy_y[i] = destroy_y[i + 1];
    }
    destroy_count--;
}

void remove_destroy_objects()
{
    // Noted for the trace of a flight's start.
    note_call("remove_destroy_objects");
    for (int32_t i = 0; i < destroy_count; i++) {
        ground_object_entry* e = get_nearest_target_object(destroy_x[i], destroy_y[i]);
        // A marker with no target object near it is passed over, and the others are still handled.
        if (!e)
            continue;
        set_ground_object_field(e, ground_object_flags_field,
                                static_cast<uint16_t>(ground_object_flags(e) | ground_object_destroyed));
        // The value field decides how the object changes: 680 becomes 710, 712 becomes 720, and an
        // object with another value goes to craterise_ground_object. The destroyed flag is set in
        // all three cases, and the markers stay in the table.
        const uint16_t state = ground_object_field_value(e, ground_object_value_field);
        if (state == 680)
            set_ground_object_field(e, ground_object_value_field, 710);
        else if (state == 712)
            set_ground_object_field(e, ground_object_value_field, 720);
        else
            craterise_ground_object(e);
    }
}

// ---- The line interpreter ---------------------------------------------------------------------------

static bool need_task(const char* tag_name)
{
    // The tag's name serves the message alone. Callers must stop on false, since file_task is null
    // then.
    if (file_task)
        return true;
    refuse("%s before any TASK", tag_name);
    return false;
}

static bool need_drone(const char* tag_name)
{
    if (file_drone)
        return true;
    refuse("%s before any DRONE", tag_name);
    return false;
}

// Each tag that reaches every member of a formation sets or clears a flag of the drone's.
static void set_kill_flags(drone_record* drone, uint32_t set, uint32_t clear)
{
    // Bits are cleared before they are set and the rest stay: KILL SUCCESS drops the outstanding
    // flag but leaves a failure flag alone. The loop reaches the members that exist at this
    // moment, so the formation has to be made before the kill tag.
    drone->flags = (drone->flags & ~clear) | set;
    for (drone_record* m = drone->first_member; m; m = m->next)
        m->flags = (m->flags & ~clear) | set;
}

static void process_tag_line(char* line)
{
    // The tag is stored before anything else because the value lines that follow are read by it.
    // Tags without a case here do nothing on their own line and act through their values.
    current_tag = get_tag(line);
    switch (current_tag) {
    case t_task:
        file_task = create_task();
        set_current_task(file_task);
        break;
    case t_user_task:
        if (!need_task("USER TASK"))
            return;
        set_user_task(file_task);
        set_command_user_task(file_task, 1);
        break;
    case t_drone:
        if (!need_task("DRONE"))
            return;
        // Room is tested before create_drone, so a full pool refuses the file and file_drone keeps
        // its old value.
        if (!drone_pool_has_room(1)) {
            refuse("no room for another drone");
            return;
        }
        file_drone = create_drone(file_task);
        set_current_drone(file_drone);
        // The target-weapon lines after this drone start again at the first waypoint slot.
        wp_cntr = 0;
        break;
    case t_kill_failure:
        if (need_drone("KILL FAILURE"))
            set_kill_flags(file_drone, drone_flag_kill_failure, drone_flag_kill_outstanding);
        break;
    case t_kill_success:
        if (need_drone("KILL SUCCESS"))
            set_kill_flags(file_drone, drone_flag_kill_success, drone_flag_kill_outstanding);
        break;
    case t_kill_outstanding:
        if (need_drone("KILL OUTSTANDING"))
            set_kill_flags(file_drone, drone_flag_kill_outstanding, 0);
        break;
    case t_laser_designated:
        if (need_drone("LASER DESIGNATED"))
            set_drone_laser_designated(file_drone, 1);
        break;
    default:
        break;
    }
}

static bool gameplay_read(bool situation_part)
{
    // A load of type 3 takes both parts; type 1 takes the situation part and type 2 the other.
    // Under type 1 an AAA line is therefore acted on and a recon line is passed over, and under
    // type 2 the reverse.
    return command_loading_select == 3 || command_loading_select == (situation_part ? 1 : 2);
}

static bool world_point(int32_t x, int32_t y)
{
    // A sector is 4194304 units wide, hence the shift by 22. The signs are tested first because a
    // negative coordinate gives a negative sector, which would pass the upper bound.
    if (x >= 0 && y >= 0 && (x >> 22) < gameplay_sectors && (y >> 22) < gameplay_sectors)
        return true;
    refuse("point %d,%d is off the map", x, y);
    return false;
}

static void count_deck_nodes(int32_t* total, int32_t* aircraft, int32_t* crew, int32_t* tractors)
{
    *total = *aircraft = *crew = *tractors = 0;
    // The deck list is counted afresh for each deck line, so no separate totals have to be kept in
    // step. A node without a drone counts as an aircraft, as does a kind that is neither crew nor
    // tractor.
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
        ++*total;
        const int32_t kind = n->drone ? get_carrier_object_kind(get_drone_object_number(n->drone))
                                      : carrier_kind_aircraft;
        if (kind == carrier_kind_crew)
            ++*crew;
        else if (kind == carrier_kind_tractor)
            ++*tractors;
        else
            ++*aircraft;
    }
}

static void make_carrier(drone_record* drone)
{
    if (!shape_exists(1250, "carrier") || !drone_pool_has_room(drones_made_at_once)) {
        // shape_exists reports its own fault, so the test keeps a missing shape from being
        // reported as a lack of room too.
        if (!faulty())
            refuse("no room for the carrier's deck");
        return;
    }
    if (!create_aircraft_carrier(drone))
        refuse("Out of carrier slots");
}

static void carrier_drone_data(const int32_t* v)
{
    // With carrier loading off, the values of the line are not used: the drone becomes a formation
    // of type 164. Room for the largest group is required first, because its drones are made in
    // one go.
    if (!carrier_loading_flag) {
        if (!drone_pool_has_room(drones_made_at_once))
            refuse("no room for the carrier group's drones");
        else
            set_drone_formation_type(file_drone, 164);
        return;
    }
    const int32_t shape = v[0];
    switch (shape) {
    case 1250:
        make_carrier(file_drone);
        // Set once the carrier has been made; the deck lines after it are refused while this is
        // null, so the carrier's line must come first.
        if (!faulty())
            loading_carrier = file_drone;
        return;
    // These two shapes are accepted and have no effect.
    case 606:
    case 1318:
        return;
    default:
        break;
    }
    const int32_t kind = get_carrier_object_kind(shape);
    const bool aircraft = shape == 64 || shape == 225 || shape == 453 || shape == 990;
    const bool vehicle = shape == 916 || shape == 924 || shape == 1307 || shape == 1376;
    if (!aircraft && !vehicle) {
        refuse("Unsupported drone on carrier");
        return;
    }
    if (!loading_carrier) {
        refuse("deck object %d before the carrier's line", shape);
        return;
    }
    int32_t total, planes, crew, tractors;
    count_deck_nodes(&total, &planes, &crew, &tractors);
    // Two limits hold together, one for the whole deck and one for the kind being added. A deck
    // with free tractor places still refuses a tractor when the total has reached
    // max_carrier_objects.
    const bool full = total >= max_carrier_objects || (aircraft && planes >= deck_aircraft_slots) ||
                      (kind == carrier_kind_crew && crew >= deck_crew_slots) ||
                      (kind == carrier_kind_tractor && tractors >= deck_tractor_slots);
    // Aircraft become entries of the carrier's mission data and need no drone from the pool here.
    // Crew and tractors are drones, so further down they are tested for a shape and for pool room
    // as well.
    if (aircraft) {
        if (full || !add_carrier_mission_data(loading_carrier, v[1], v[2], v[3], v[4], v[5], v[6]))
            refuse("Out of room on carrier (aircraft)");
        return;
    }
    if (kind != carrier_kind_crew && kind != carrier_kind_tractor) {
        refuse("Unrecognised object on carrier");
        return;
    }
    if (!shape_exists(shape, "deck vehicle"))
        return;
    if (full || !drone_pool_has_room(1) ||
        !add_drone_to_carrier_formation(loading_carrier, shape, v[1], v[2], v[3], v[4], v[5], v[6]))
        refuse("Out of room on carrier (non-aircraft)");
}

static void waypoint_line(const int32_t* v)
{
    // Each check comes before append_waypoint, so a refused line adds nothing to the route.
    if (!in_range(v[0], 0, waypoint_unknown, "waypoint type"))
        return;
    if (file_drone->waypoint_count >= max_route_waypoints) {
        refuse("a route of more than %d waypoints", max_route_waypoints);
        return;
    }
    if (!waypoint_pool_has_room()) {
        refuse("no room for another waypoint");
        return;
    }
    waypoint_record* w = append_waypoint(file_drone);
    current_waypoint = w;
    w->arrival_time = v[4];
    w->leg_time = v[6];
    w->leg_length = v[7];
    w->attack_radius = v[8];
    // Numbers 9 to 16 of the line are the eight attack priorities; the fields after them start at
    // 17.
    for (int32_t i = 0; i < 8; i++)
        w->attack_priorities[i] = v[9 + i];
    w->delay_time = v[17];
    w->carrier_id = v[18];
    w->carrier_node = v[19];
    // This value and the next three are cut to 8 bits, so a number such as 256 would be stored as
    // 0.
    w->left_territory_gained = static_cast<uint8_t>(v[20]);
    w->right_territory_gained = static_cast<uint8_t>(v[21]);
    w->fixed = static_cast<uint8_t>(v[22]);
    w->auto_designed = static_cast<uint8_t>(v[23]);
    set_waypoint_type(w, v[0]);
    set_waypoint_position(w, v[1], v[2], v[3]);
    set_waypoint_speed(w, v[5]);
}

// The drone of a drone list line, by its command id among the loaded tasks; none.
static drone_record* drone_with_command_id(int32_t id)
{
    // Looks through the drones in each task's own list without going into their formations, and
    // takes the first that matches. Tasks and drones later in the file do not exist yet and are
    // not found.
    for (task_record* t = get_first_task(); t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            if (d->command_drone_id_number == id)
                return d;
    return nullptr;
}

static void fill_target_values(target_record* r, const int32_t* v)
{
    // Numbers 9 to 19 are the eleven situation values, cut to 16 bits, and 20 to 25 the six
    // priorities, which uses up the 26 numbers of the line.
    for (int32_t i = 0; i < 11; i++)
        r->situation[i] = static_cast<int16_t>(v[9 + i]);
    for (int32_t i = 0; i < 6; i++)
        r->priorities[i] = v[20 + i];
}

static void set_up_target_record(target_record* r, const int32_t* v, bool with_installation)
{
    r->position[0] = v[2];
    r->position[1] = v[3];
    r->position[2] = v[4];
    r->installation_category = v[7];
    r->kind = v[6];
    // The installation is looked up among those already made, so its line must come before the
    // records that name it. Zero and an unknown number both mean none.
    const major_installation_record* mi =
        with_installation && v[5] ? find_major_installation_record(v[5]) : nullptr;
    // The lists have heads for numbers below 64; an installation numbered 70 is found, but the
    // record is stored with 0 and joins no installation's list.
    r->major_installation = mi && mi->id_number < major_installations ? mi->id_number : 0;
    fill_target_values(r, v);
}

static void drone_target_record(const int32_t* v)
{
    drone_record* d = file_drone;
    if (v[1] < 0) {
        refuse("formation member %d", v[1]);
        return;
    }
    // Member 0 is the drone itself. For 2 the first pass goes to first_member and the second to
    // its next; the walk ends early on null when the formation is shorter, and that is refused
    // below.
    for (int32_t n = 1; n <= v[1] && d; n++)
        d = n == 1 ? file_drone->first_member : d->next;
    if (!d) {
        refuse("formation member %d: the formation has none", v[1]);
        return;
    }
    target_record* r = &d->own_target;
    // The situation and priorities are kept for each record, even for one whose kind is not 3 and
    // which therefore stays out of the lists.
    fill_target_values(r, v);
    // Cleared before the early return, so drone list lines after an unlisted record are ignored
    // instead of joining the previous target.
    current_target_record = nullptr;
    if (v[6] != 3)
        return;
    // The record leaves its lists before its side, category and installation change, because those
    // values say which lists it is in.
    remove_target_record_from_list(r);
    r->side = v[0];
    // The category sits in the high half: 5 is stored as 327680, and get_target_record_category
    // shifts it back to 5.
    r->category = static_cast<uint32_t>(v[8]) << 16;
    set_up_target_record(r, v, true);
    r->drone = d;
    // Linking comes last, once the side, category and installation that choose the lists are all
    // in place.
    add_target_record_to_list(r);
    current_target_record = r;
}

static void gameplay_target_record(const int32_t* v, bool wrecks)
{
    current_target_record = nullptr;
    void* object = nullptr;
    // Kind 1 is looked for among the ground objects and kind 2 among the gameplay objects of the
    // category in number 8. Another kind, or a place where nothing is found, drops the record
    // without refusing the file.
    if (v[6] == 1)
        object = get_nearest_target_object(v[2], v[3]);
    else if (v[6] == 2)
        object = find_gameplay_object_at(v[8], v[2], v[3]);
    else
        return;
    if (!object)
        return;
    target_record* r = create_target_record(v[0], v[8]);
    if (!r)
        return;
    // A wreck's record takes no installation number, so it joins no installation's list.
    set_up_target_record(r, v, !wrecks);
    r->object = object;
    current_target_record = r;
    // create_target_record has put the record at the tail of its ordinary list, so a wreck is
    // moved from there afterwards.
    if (wrecks)
        move_target_record_to_wreck_list(r);
}

static void major_installation(const scanned_values& s)
{
    const int32_t* v = s.numbers;
    major_installation_record* mi = create_major_installation_record(v[0], v[11]);
    if (!mi)
        return;
    // Numbers 1 to 10 are five x, y pairs: point 0 comes from numbers 1 and 2, point 4 from 9 and
    // 10.
    for (int32_t i = 0; i < 5; i++) {
        mi->points[i][0] = v[1 + 2 * i];
        mi->points[i][1] = v[2 + 2 * i];
    }
    mi->category = v[11];
    // A zero keeps the id that create_major_installation_record gave out.
    if (v[12])
        mi->id_number = v[12];
    mi->priority_less_distance = v[13];
    mi->priority = v[14];
    mi->number_of_targets = v[15];
    mi->target_selected = v[16];
    mi->key_installation = v[17];
    // The name is copied because the scanned text points into the file's buffer, which
    // interpret_world frees after the last line.
    mi->name = s.text ? strdup(s.text) : nullptr;
}

static void add_drone_list_entry(const scanned_values& s)
{
    // Serves the drone lists of drones' own targets and of gameplay targets alike, since both
    // leave their record in current_target_record. With no current record, or no loaded drone of
    // that id, the entry is dropped and the file stays valid.
    if (!current_target_record)
        return;
    if (drone_record* d = drone_with_command_id(s.numbers[0]))
        create_drone_list_record(current_target_record, d);
}

// Ticks of the day, wrapping as the game clock's word does.
static int32_t time_of_day(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    // There are 200 ticks to the second, so 06:30:15 is 4320000 + 360000 + 3000 = 4683000.
    return static_cast<int32_t>(hours * 720000u + minutes * 12000u + seconds * 200u);
}

// The tags of one value that a task's or a drone's setter takes, with the range of the value
// where the value indexes something (none: any value).
struct range_rule {
    int32_t first, last;
    const char* what;
};
constexpr range_rule any_value{INT32_MIN, INT32_MAX, nullptr};

struct task_setter {
    int32_t tag;
    void (*set)(task_record*, int32_t);
    range_rule range;
};
// task_value tries this table before its switch. A new tag also needs its place in is_task_tag and
// in the single-integer tags of misscan.cpp, or its value does not arrive here.
static const task_setter task_setters[] = {
    {t_side, set_task_side, {0, 5, "side"}},
    {t_task_type, set_task_type, {0, task_types - 1, "task type"}},
    {t_battle_cell, set_task_battle_cell, {0, 64, "battle cell"}},
    {t_command_user_squadron, set_command_user_squadron, {0, 4, "command user squadron"}},
    {t_conditional_group, set_conditional_task_group_value, {0, 20, "conditional group"}},
    {t_random_task, set_random_task, any_value},
    {t_reserve_forces, set_reserve_forces, any_value},
    {t_conditional_wind, set_task_conditional_wind, any_value},
    {t_conditional_status, set_conditional_select_status, any_value},
    {t_key_task, set_key_task, any_value},
    {t_task_id, set_task_id, any_value},
    {t_design_mission, set_task_design_mission, any_value},
    {t_random_status, set_random_selected_status, any_value},
    {t_airfield_status, set_airfield_status, any_value},
    {t_airfield_number, set_airfield_number, any_value},
    {t_diversion_airfield_number, set_diversion_airfield_number, any_value},
    {t_supply_convoy, set_supply_convoy, any_value},
    {t_attack_user_squadron, set_attack_user_squadron, any_value},
};

struct drone_setter {
    int32_t tag;
    void (*set)(drone_record*, int32_t);
};
// These values are handed to the setters as they stand in the file, without a range test. A new
// entry also has to be listed in is_drone_tag and in the scanner's tables.
static const drone_setter drone_setters[] = {
    {t_drone_id, set_drone_id_number},
    {t_start_waypoint, set_drone_start_waypoint},
    {t_drone_cargo, set_drone_cargo_type},
    {t_drone_onboard, set_drone_onboard},
    {t_drone_notify, set_drone_notify},
    {t_drone_explode, set_drone_explode_on_load},
    {t_drone_unarmed, set_drone_not_allowed_to_fire},
    {t_destroyed_status, set_drone_destroyed_status},
    {t_drone_task_type, set_drone_task_type},
    {t_random_drone, set_random_drone},
    {t_random_drone_status, set_random_drone_selected},
};

static bool value_in_range(int32_t value, const range_rule& r)
{
    // A rule without a name accepts any value, and its bounds are not looked at.
    return !r.what || in_range(value, r.first, r.last, r.what);
}

static void task_value(const scanned_values& s)
{
    const int32_t* v = s.numbers;
    task_record* t = file_task;
    for (const task_setter& setter : task_setters)
        if (setter.tag == current_tag) {
            if (value_in_range(v[0], setter.range))
                setter.set(t, v[0]);
            return;
        }
    switch (current_tag) {
    case t_conditional_task:
        if (in_range(v[0], 0, 64, "conditional cell"))
            set_conditional_task(t, v[0], v[1], v[2]);
        break;
    case t_intelligence:
        if (in_range(v[0], 0, 7, "intelligence string"))
            set_intelligence_string(t, v[0], s.text);
        break;
    case t_store_stockpiles:
        // The order table says where each number goes: the first is stored at place 3, the sixth
        // at 9 and the seventh at 8. The shared stockpile_stores is filled first and then copied
        // to the task in its own order.
        for (int32_t i = 0; i < task_stockpiles; i++)
            stockpile_stores[stockpile_line_order[i]] = v[i];
        for (int32_t i = 0; i < task_stockpiles; i++)
            t->stockpiles[i] = stockpile_stores[i];
        break;
    case t_user_skarn_target_weapons: {
        // The squadron comes from the task, so its line must stand before these. A task outside
        // squadrons 1 to 4 has no row in the table, and its line is ignored.
        const int32_t q = get_command_user_squadron(t);
        if (q < 1 || q > 4)
            break;
        for (int32_t i = 0; i < planned_store_count; i++)
            user_skarn_target_waypoint_stores[q - 1][wp_cntr][i] = v[i];
        // Successive lines fill waypoint slots 0 to 3 and then start over, so a fifth line for the
        // same drone replaces the first.
        wp_cntr = (wp_cntr + 1) & 3;
        break;
    }
    case t_task_priority:
        set_task_target_record_priority_less_distance(t, v[0]);
        set_task_target_record_priority_total(t, v[1]);
        break;
    default: break;
    }
}

static void drone_value(const scanned_values& s)
{
    const int32_t* v = s.numbers;
    drone_record* d = file_drone;
    for (const drone_setter& setter : drone_setters)
        if (setter.tag == current_tag) {
            setter.set(d, v[0]);
            return;
        }
    switch (current_tag) {
    case t_drone_type:
        if (shape_exists(v[0], "drone type")) {
            set_drone_object_number(d, v[0]);
            set_drone_formation_type(d, 0);
        }
        break;
    case t_formation_type:
        // The room asked for is that of the largest group made at once, whatever type the line
        // names, so a nearly full pool can refuse a small formation too.
        if (!drone_pool_has_room(drones_made_at_once))
            refuse("no room for the formation's drones");
        else
            set_drone_formation_type(d, v[0]);
        break;
    case t_carrier_formation_data:
        if (!in_range(v[0], 0, deck_crew_slots, "deck crew") ||
            !in_range(v[1], 0, deck_tractor_slots, "deck tractors"))
            break;
        make_carrier(d);
        // The crew and tractors are set up once the carrier exists; after a refusal in
        // make_carrier there is no deck to put them on.
        if (!faulty())
            setup_aircraft_carrier_formation(d, v[0], v[1]);
        break;
    case t_carrier_drone_data: carrier_drone_data(v); break;
    case t_drone_start:
        set_drone_position(d, v[0], v[1], v[2]);
        set_drone_attitude(d, static_cast<uint32_t>(v[3]), static_cast<uint32_t>(v[4]),
                           static_cast<uint32_t>(v[5]));
        set_drone_speed(d, v[6]);
        break;
    case t_waypoint: waypoint_line(v); break;
    case t_cloaking:
        cloaking_mission = v[0];
        cloaking_x = v[1];
        cloaking_y = v[2];
        cloaking_z = v[3];
        set_drone_cloaking(d, v[0], v[1], v[2], v[3]);
        break;
    case t_drone_landing_co_ords:
        landing_x = v[0];
        landing_y = v[1];
        set_landing_co_ords(d, v[0], v[1]);
        break;
    case t_command_drone_id_number: {
        set_command_drone_id_number(d, v[0]);
        // Members are numbered on from their leader: with id 40 and three members they get 41, 42
        // and 43. The formation must exist by now, and counting as unsigned makes the largest id
        // wrap without a signed overflow.
        uint32_t id = static_cast<uint32_t>(v[0]);
        for (drone_record* m = d->first_member; m; m = m->next)
            set_command_drone_id_number(m, static_cast<int32_t>(++id));
        break;
    }
    case t_drone_target_record: drone_target_record(v); break;
    case t_drone_target_drone_list: add_drone_list_entry(s); break;
    default: break;
    }
}

// The four-kind groups of gameplay lines; false for another tag.
static bool gameplay_group_value(const int32_t* v)
{
    struct group {
        int32_t first_tag;
        bool situation_part;
        int32_t first_kind;
        void (*add)(int32_t kind, int32_t x, int32_t y);
    };
    static const group groups[] = {
        {t_gameplay_aaa, true, 1, add_gameplay_object},
        {t_gameplay_recon, false, 5, add_gameplay_object},
        {t_gameplay_aaa_destroyed, true, 1, add_gameplay_destroyed},
    };
    // The four tags of a group have consecutive ids, so the distance from the first gives the
    // kind: the destroyed SAM tag is one past the destroyed AAA tag and yields 1 + 1 = 2.
    for (const group& g : groups) {
        if (current_tag < g.first_tag || current_tag > g.first_tag + 3)
            continue;
        // A point left out, because this load does not take that part or because it is off the
        // map, still counts as handled, so world_value looks no further.
        if (gameplay_read(g.situation_part) && world_point(v[0], v[1]))
            g.add(g.first_kind + current_tag - g.first_tag, v[0], v[1]);
        return true;
    }
    // Enemy reserves, then the allied ones, each AAA, SAM, tanks, APC.
    if (current_tag < t_gameplay_enemy_aaa_reserve || current_tag > t_gameplay_allied_apc_reserve)
        return false;
    // Eight consecutive tags cover two sides of four kinds. The allied tanks reserve is 6 past the
    // first, which gives side 1 and, from 6 % 4 + 1, kind 3.
    const int32_t n = current_tag - t_gameplay_enemy_aaa_reserve;
    if (gameplay_read(true))
        set_gameplay_reserve(n < 4 ? 2 : 1, n % 4 + 1, v[0]);
    return true;
}

static void world_value(const scanned_values& s)
{
    const int32_t* v = s.numbers;
    if (gameplay_group_value(v))
        return;
    switch (current_tag) {
    case t_wind_direction:
        wind_degrees = v[0];
        // The whole circle is the 32-bit range and one degree about 11930465 steps: 90 becomes
        // 1073741850, close to the exact quarter of 1073741824. Unsigned multiplication makes
        // negative angles and those above 360 wrap round the circle.
        wind_direction = static_cast<int32_t>(static_cast<uint32_t>(v[0]) * 11930465u);
        break;
    case t_wind_speed: wind_strength = v[0]; break;
    case t_weather_condition:
        if (in_range(v[0], 0, 8, "weather condition"))
            set_new_weather(v[0]);
        break;
    case t_infinite_weapons: infinite_weapons = v[0]; break;
    case t_laser_timeout: global_laser_timeout = v[0]; break;
    case t_time:
        mission_time_of_day = time_of_day(static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), 0);
        break;
    case t_time_with_seconds:
        mission_time_of_day = time_of_day(static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]),
                                          static_cast<uint32_t>(v[2]));
        break;
    case t_weapon:
        if (in_range(v[0], 1, 11, "hardpoint"))
            SetPayload(v[0], v[1], v[2]);
        break;
    case t_failure_count: mission_failure_count = v[0]; break;
    case t_success_count: mission_success_count = v[0]; break;
    case t_outstanding_count: mission_outstanding_count = v[0]; break;
    case t_humans_loaded_count: mission_humans_loaded_count = v[0]; break;
    case t_humans_deployed_count: mission_humans_deployed_count = v[0]; break;
    case t_difficulty: command_difficulty_level = v[0]; break;
    case t_mission_number: mission_number = v[0]; break;
    case t_mission_played: mission_played = v[0]; break;
    case t_total_mission_time: total_mission_time = v[0]; break;
    case t_total_flying_time: total_flying_time = v[0]; break;
    case t_destroy: add_destroy_marker(v[0], v[1]); break;
    case t_gameplay_sides:
        // The line gives sector numbers, and the shift turns them into world coordinates: sector 3
        // starts at 12582912. The range tests come first, so a sector outside the map is not
        // shifted.
        if (gameplay_read(true) && in_range(v[0], 0, gameplay_sectors - 1, "sector x") &&
            in_range(v[1], 0, gameplay_sectors - 1, "sector y"))
            set_gameplay_side(v[2], v[0] << 22, v[1] << 22);
        break;
    case t_gameplay_major_installations:
        if (gameplay_read(true))
            major_installation(s);
        break;
    case t_gameplay_target_record:
    case t_gameplay_target_record_wrecks:
        if (gameplay_read(true))
            gameplay_target_record(v, current_tag == t_gameplay_target_record_wrecks);
        break;
    case t_gameplay_target_total_records:
        // The category indexes the totals and is tested first; the four numbers after it are
        // passed on as an array.
        if (gameplay_read(true) && in_range(v[0], 0, target_categories - 1, "target category"))
            set_target_totals(v[0], v + 1);
        break;
    case t_gameplay_target_drone_list:
        if (gameplay_read(true))
            add_drone_list_entry(s);
        break;
    case t_wreckage_data:
        // The shape is the last number of the line. It is tested before create_wreckage gets it,
        // and the wreck is placed at height 0.
        if (shape_exists(v[3], "wreck")) {
            const vec3d at{v[0], v[1], 0};
            create_wreckage(&at, v[3], v[2]);
        }
        break;
    case t_statics_destroyed: set_static_destroyed(v[0], v[1], v[2], v[3], v[4]); break;
    case t_debrief_key_sector:
        // The copy takes 16 numbers at once. That is sound because a line with fewer is turned
        // away as malformed before it gets here; the other debriefing arrays rest on the same
        // rule.
        std::memcpy(debrief_configuration.key_sectors, v, sizeof debrief_configuration.key_sectors);
        break;
    case t_debrief_key_task: std::memcpy(debrief_configuration.key_task, v, 2 * sizeof(int32_t)); break;
    case t_debrief_key_installation:
        std::memcpy(debrief_configuration.key_installation, v, 2 * sizeof(int32_t));
        break;
    case t_debrief_max_missions: std::memcpy(debrief_configuration.max_missions, v, 2 * sizeof(int32_t)); break;
    case t_debrief_max_time: std::memcpy(debrief_configuration.max_time, v, 2 * sizeof(int32_t)); break;
    case t_debrief_max_flying_time:
        std::memcpy(debrief_configuration.max_flying_time, v, 2 * sizeof(int32_t));
        break;
    case t_debrief_intell_min_values:
        std::memcpy(debrief_configuration.intelligence_min_values, v,
                    sizeof debrief_configuration.intelligence_min_values);
        break;
    case t_debrief_logic: set_debrief_logic_string(v[0], s.text); break;
    default: break;
    }
}

static bool is_task_tag(int32_t tag)
{
    // Decides which handler a value line goes to and thereby that it needs a current task. A task
    // tag left out of this list would end in world_value, whose default ignores it.
    switch (tag) {
    case t_side: case t_task_type: case t_battle_cell: case t_random_task: case t_conditional_task:
    case t_intelligence: case t_command_user_squadron: case t_reserve_forces: case t_store_stockpiles:
    case t_user_skarn_target_weapons: case t_conditional_wind: case t_conditional_group:
    case t_conditional_status: case t_key_task: case t_task_id: case t_design_mission:
    case t_random_status: case t_airfield_status: case t_airfield_number:
    case t_diversion_airfield_number: case t_supply_convoy: case t_attack_user_squadron:
    case t_task_priority:
        return true;
    default:
        return false;
    }
}

static bool is_drone_tag(int32_t tag)
{
    // The tags listed here need a current drone, which process_mission_data makes sure of before
    // drone_value uses file_drone.
    switch (tag) {
    case t_drone_id: case t_drone_type: case t_formation_type: case t_carrier_formation_data:
    case t_carrier_drone_data: case t_drone_start: case t_waypoint: case t_start_waypoint:
    case t_drone_cargo: case t_drone_onboard: case t_drone_notify: case t_drone_explode:
    case t_drone_unarmed: case t_destroyed_status: case t_drone_task_type: case t_random_drone:
    case t_random_drone_status: case t_cloaking: case t_drone_landing_co_ords:
    case t_command_drone_id_number: case t_drone_target_record: case t_drone_target_drone_list:
        return true;
    default:
        return false;
    }
}

void set_mission_data_drone(drone_record* drone)
{
    // Makes an existing drone the target of lines that process_mission_data is given next, as a
    // TASK and a DRONE line would, but without creating anything. With null no task or drone is
    // current, and lines that need one are refused.
    file_task = drone ? drone->task : nullptr;
    file_drone = drone;
    // Deck lines are accepted after this when the drone is the mission's carrier; for another
    // drone they are refused until a carrier's line is read.
    loading_carrier = drone && carrier_mission_carrier_data[0].carrier == drone ? drone : nullptr;
    current_target_record = nullptr;
    wp_cntr = 0;
}

void process_mission_data(char* line, mission_record*)
{
    // Once the end tag has been read, later lines have no effect, even those that look like tags.
    if (current_tag == tag_eof || line[0] == '#')
        return;
    // One colon starts a tag; a line with two is taken as a value line of the current tag.
    if (line[0] == ':' && line[1] != ':') {
        process_tag_line(line);
        return;
    }
    if (current_tag == t_gameplay) {
        refuse("Gameplay should have no data");
        return;
    }
    scanned_values values;
    const int scanned = scan_world_values(current_tag, line, values);
    // A negative result means that the tag takes nothing from its lines, so the line is passed
    // over. Zero means that values were due and could not all be read, which is a fault.
    if (scanned < 0)
        return;
    if (scanned == 0) {
        bad_mission_line(line);
        return;
    }
    // The name is used in messages alone; the bounds test keeps a tag id outside the table from
    // indexing it.
    const char* name = current_tag >= 0 && current_tag < number_of_tags ? tag_strings[current_tag].name : "";
    if (is_task_tag(current_tag)) {
        if (need_task(name))
            task_value(values);
    } else if (is_drone_tag(current_tag)) {
        if (need_drone(name))
            drone_value(values);
    } else {
        world_value(values);
    }
}

// ---- Loading --------------------------------------------------------------------------------------

// Reads the file's text; none (the fault kept, or fatal for a shipped file) when it is missing
// or cannot be read whole.
static char* read_world_file(const char* name, int32_t* size)
{
    static const char missing[] = "Couldn't find mission data file %s";
    if (!file_exists(name)) {
        begin_mission_file(name, 0);
        char text[160];
        std::snprintf(text, sizeof text, missing, name);
        mission_file_fault(text);
        return nullptr;
    }
    return load_mission_file(name, size, missing);
}

// Interprets the whole text as a state of the type (3 an ordinary mission); 1 when sound.
static int interpret_world(char* text, int32_t size, mission_record* record, int32_t type)
{
    begin_world_read();
    // Set before the first line because gameplay_read looks at it for each gameplay value. It goes
    // back to 3 afterwards, so lines interpreted outside a load are not filtered by the type of
    // the last one.
    command_loading_select = type;
    fragment_into_lines(text, size, process_mission_data, record);
    command_loading_select = 3;
    // The text is this function's to free, on success and on a fault alike. Callers must not use
    // it again, and whatever is kept from its lines must have been copied.
    std::free(text);
    return faulty() ? 0 : 1;
}

// A carrier waypoint must name the mission's carrier: the deck and the drone set-up look it up.
static void check_carrier_waypoints()
{
    // Runs after the whole file has been read, since the carrier may stand behind the aircraft
    // that use it. One fault is enough, and the loop conditions then end all the walks.
    for (task_record* t = get_first_task(); t && !faulty(); t = t->next)
        for (drone_record* d = t->first_drone; d && !faulty(); d = d->next)
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                if (!is_carrier_waypoint_type(w->type))
                    continue;
                drone_record* c = carrier_mission_carrier_data[0].carrier;
                // Having no carrier at all is refused in the same way as a waypoint that names a
                // different one.
                if (!c || c->id_number != w->carrier_id) {
                    refuse("Unable to find carrier for this aircraft");
                    break;
                }
            }
}

static bool is_carrier_aircraft(int32_t shape)
{
    // The same four shapes count as aircraft in carrier_drone_data, so a new carrier aircraft has
    // to be added in both places.
    return shape == 64 || shape == 225 || shape == 453 || shape == 990;
}

static void place_aircraft_on_deck()
{
    for (task_record* t = get_first_task(); t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next) {
            waypoint_record* w = d->first_waypoint;
            // The first waypoint alone decides: a drone that starts with a carrier take-off goes
            // to the deck node named there, while one that visits the carrier later in its route
            // is left where it is.
            if (w && w->type == waypoint_carrier_takeoff && is_carrier_aircraft(get_drone_object_number(d)))
                initialise_aircraft_on_aircraft_carrier(d, w->carrier_id, w->carrier_node);
        }
}

static void refuse_world(int32_t type)
{
    report_refused_mission_file();
    // Types 1 and 3 build a whole world, which is cleared again. Otherwise just the tasks are
    // destroyed, so the situation from an earlier load stays.
    if (type == 1 || type == 3) {
        clear_all_mission_data();
        clear_carrier();
    } else {
        destroy_all_tasks();
    }
}

static void world_file_name(char* name, size_t size, const char* folder, int32_t kind, int32_t number)
{
    char* base = create_mission_name(get_map(), kind, number);
    std::snprintf(name, size, "%s%s.dta", folder, base);
    // The base name belongs to the caller and is freed once it has been copied into the path.
    std::free(base);
}

static void log_folder(char* folder, size_t size)
{
    get_log_mission_folder(folder, static_cast<int32_t>(size), get_log_command_save_file_number(current_log));
}

int load_mission_data(mission_record* record)
{
    clear_all_mission_data();
    quick_yield();
    clear_dynamic_ground_objects();
    quick_yield();
    // -1 marks that the file has given no failure count yet; the test after loading depends on it.
    mission_failure_count = -1;
    mission_success_count = mission_outstanding_count = 0;
    mission_humans_loaded_count = mission_humans_deployed_count = 0;
    current_tag = tag_unknown;
    clear_carrier();

    char folder[32];
    std::snprintf(folder, sizeof folder, "%s", mission_data_folder);
    // The flow chooses the folder and the number. Flow 3 reads from the pilot's log folder unless
    // the record is fixed, flows 5 and 6 force the record's number to 1 and 2, and flows 1, 5 and
    // 6 leave no current mission number.
    switch (record->game_flow) {
    case 3:
        if (!record->fixed_flag)
            log_folder(folder, sizeof folder);
        current_mission_number = record->number;
        break;
    case 5:
        record->number = 1;
        current_mission_number = 0;
        break;
    case 6:
        record->number = 2;
        current_mission_number = 0;
        break;
    case 1:
        current_mission_number = 0;
        break;
    default:
        current_mission_number = record->number;
        break;
    }
    char name[80];
    world_file_name(name, sizeof name, folder, record->game_flow, record->number);
    qln_mission_load_mission_to_send(name);

    int32_t size = 0;
    char* text = read_world_file(name, &size);
    if (text) {
        // These tables are reset before the lines are interpreted, and not at all when the file
        // could not be read.
        initialise_pylon_weights();
        initialise_boundary_zone_reference_arrays();
    }
    // A missing text ends the test before interpret_world is called, so there is nothing to free
    // on this path.
    if (!text || !interpret_world(text, size, record, 3)) {
        refuse_world(3);
        return 0;
    }
    if (carrier_loading_flag)
        check_carrier_waypoints();
    // check_carrier_waypoints can refuse a file that interpret_world found sound, so the fault is
    // tested a second time.
    if (faulty()) {
        refuse_world(3);
        return 0;
    }

    // A count still at -1 means that the file had no failure count. The counts then start from
    // zero and the mission is marked for saving; otherwise the file's own counts stand and no save
    // is asked for.
    if (mission_failure_count == -1) {
        mission_failure_count = mission_success_count = mission_outstanding_count = 0;
        mission_humans_loaded_count = mission_humans_deployed_count = 0;
        set_mission_requires_saving();
    } else {
        set_mission_no_save_required();
    }
    // The user's task, its first drone and that drone's first waypoint become current; for a task
    // without drones the last two are set to null.
    if (task_record* user = get_user_task()) {
        set_current_task(user);
        set_current_drone(user->first_drone);
        set_current_waypoint(user->first_drone ? user->first_drone->first_waypoint : nullptr);
    }
    // The map screen's refreshes come with the map screen.
    initialise_front_distances();
    quick_yield();
    place_dynamic_gameplay_objects();
    quick_yield();
    initialise_static_objects();
    quick_yield();
    set_drone_dependent_waypoints();
    // Deck places are given out after the carrier waypoints have been checked, so each carrier id
    // used here is that of the mission's carrier.
    if (carrier_loading_flag)
        place_aircraft_on_deck();
    return 1;
}

// The file of a state record, by which of the command pointers it is; none for another record.
static bool command_file_name(mission_record* record, char* name, size_t size)
{
    char folder[32];
    log_folder(folder, sizeof folder);
    const bool campaign = get_game_flow() == 4;
    struct state_file {
        mission_record* pointer;
        mission_record* excluded;
        int32_t kind, campaign_kind;
    } states[] = {
        {current_command_task_mission, current_command_master_template_mission, 10, 4},
        {current_command_user_mission, current_command_master_template_user_mission, 11, 13},
        {current_command_real_time_mission, nullptr, 12, 14},
    };
    // A record that is also the master template is passed over here and is matched further down,
    // where its name is built on the shipped mission folder instead of the pilot's log folder.
    for (const state_file& s : states)
        if (record == s.pointer && record != s.excluded) {
            // In the campaign, flow 4, the state files have kinds of their own and carry the save
            // number; otherwise the number is 0.
            if (campaign)
                world_file_name(name, size, folder, s.campaign_kind, save_campaign_mission_number);
            else
                world_file_name(name, size, folder, s.kind, 0);
            return true;
        }
    if (record == current_command_master_template_mission ||
        record == current_command_master_template_user_mission ||
        record == current_command_single_master_task_mission ||
        record == current_command_single_master_user_mission) {
        world_file_name(name, size, mission_data_folder, record->game_flow, record->number);
        return true;
    }
    if (record == current_command_single_task_mission || record == current_command_single_user_mission) {
        // A fixed record is read from the shipped folder and another one from the pilot's log. The
        // task record also sets the current mission number, which the user record leaves alone.
        world_file_name(name, size, record->fixed_flag ? mission_data_folder : folder,
                        record->game_flow, record->number);
        if (record == current_command_single_task_mission)
            current_mission_number = record->number;
        return true;
    }
    return false;
}

int load_command_mission_data(mission_record* record, int32_t type)
{
    // Type 1 starts a new situation and clears the whole world. Another type replaces the tasks
    // alone, so the targets, gameplay objects and markers already loaded stay for the new tasks to
    // work with.
    if (type == 1) {
        clear_all_mission_data();
        quick_yield();
        clear_dynamic_ground_objects();
        quick_yield();
        clear_carrier();
    } else {
        destroy_all_tasks();
    }
    mission_success_count = mission_outstanding_count = 0;
    mission_humans_loaded_count = mission_humans_deployed_count = 0;
    mission_failure_count = -1;
    current_tag = tag_unknown;

    char name[80];
    // The null test comes first, as command_file_name may read the record's fields. By this time
    // the old tasks are gone already, so a failure here does not bring back the earlier state.
    if (!record || !command_file_name(record, name, sizeof name)) {
        debug_log_fatal_long("Unrecognised Command File Mission Pointer for Loading Mission Data", source, __LINE__);
        return 0;
    }
    int32_t size = 0;
    char* text = read_world_file(name, &size);
    if (!text || !interpret_world(text, size, record, type)) {
        refuse_world(type);
        return 0;
    }
    // Each type finishes what it has loaded: type 2 settles the waypoints that depend on drones,
    // type 1 the front distances and the objects on the ground. The other type's step is left out.
    if (type == 2) {
        set_drone_dependent_waypoints();
    } else if (type == 1) {
        initialise_front_distances();
        quick_yield();
        place_dynamic_gameplay_objects();
        quick_yield();
        initialise_static_objects();
        quick_yield();
    }
    // Take-off delays are worked out for the two user records alone, and after a sound load, when
    // the task list is complete.
    if (record == current_command_single_user_mission || record == current_command_user_mission)
        calculate_user_squadron_carrier_take_off_delays(get_first_task());
    return 1;
}

} // namespace skarn
