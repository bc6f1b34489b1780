// source/drone/waypoint.cpp
#include "source/drone/waypoint.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "library/system/keyboard.h"
#include "library/system/thread.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/pool.h"
#include "source/drone/task.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/targets.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps planned routes as doubly linked waypoint records drawn from a fixed pool. Edits go through
// setters that request a recalculation when a value changes, and a low-priority thread then walks
// the planned tasks and their drones to refresh leg lengths and arrival times. The planner's
// current waypoint decides which route is lettered. Waypoints tied to a carrier are linked by
// set_drone_dependent_waypoints, which has to run before update_drone_dependent_waypoints can move
// them along with the ship. The display functions write a text description into one shared buffer.
static const char* const source = "\\source\\drone\\waypoint";

// Indexed by attack priority category. The 17 here is repeated as the bound in
// get_waypoint_attack_priority_name, so the two must change together.
const char* const sg_target_names[17] = {
    "Undefined", "Aircraft_helicopter", "AAA_SAM_APC", "People", "Bombers", "Tanks", "Artillery", "Radar", "HAS",
    "HQ_Bunkers", "Fuel_AmmoDumps", "Trucks_Trains_TransportAircraft", "Bridges", "GovernmentBuildings",
    "Barracks", "IndustrialBuildings", "Housing",
};

// Routes, drones and the planner hold plain pointers into this array, so a record may change slot
// only through move_waypoint, which repairs those pointers.
waypoint_record waypoint_data[max_waypoints];
// Number of slots handed out from the front of the pool. Freed slots below it still count until
// tidy_waypoint_records closes the gaps.
int32_t last_waypoint;
waypoint_record* current_waypoint;
// Ends at the first null entry, which is where the loops over it stop, so it must be kept without
// gaps.
waypoint_record* movable_waypoints[max_movable_waypoints];
// 2 means a recalculation is requested, 1 that a pass is running, 0 that the last pass ended
// without a new request.
int32_t waypoint_recalculate_required;
char waypoint_debug_text[4096];

// ---- Pool -------------------------------------------------------------------------------------

waypoint_record* allocate_waypoint()
{
    // Unused slots at the end are taken first, which needs no search. Slots freed earlier are
    // looked for only once the count has reached the end of the pool.
    if (last_waypoint < max_waypoints) {
        waypoint_record* w = &waypoint_data[last_waypoint++];
        // Only the flag is set; a reused slot still holds its old contents, which new_waypoint
        // wipes.
        w->in_use = 1;
        return w;
    }
    for (waypoint_record& w : waypoint_data)
        if (!w.in_use) {
            w.in_use = 1;
            return &w;
        }
    debug_log_fatal_long("Allocate Waypoints - too many waypoints used", source, 110);
    return nullptr;
}

// Clears the flag and nothing else. Neighbours, drone and lists must already have let go of the
// record, as delete_waypoint sees to.
void free_waypoint(waypoint_record* waypoint)
{
    waypoint->in_use = 0;
}

// Callback for compact_pool. The record is copied first, then whatever pointed at the old slot is
// redirected; a new kind of pointer to waypoints needs its own repair here or it goes stale after
// compaction.
void move_waypoint(waypoint_record* from, waypoint_record* to)
{
    *to = *from;
    // The links are read through the new slot, which already holds the copy. A record without a
    // predecessor is the head of its route, so the drone's first_waypoint is corrected instead of
    // a neighbour.
    drone_record* drone = to->drone;
    if (to->previous)
        to->previous->next = to;
    else if (drone && drone->first_waypoint == from)
        drone->first_waypoint = to;
    if (to->next)
        to->next->previous = to;
    // What else names the record: its drone's place on the route, the planner's current
    // waypoint and the list of waypoints that follow carriers.
    if (drone && drone->current_waypoint == from)
        drone->current_waypoint = to;
    if (drone && drone->previous_waypoint == from)
        drone->previous_waypoint = to;
    if (current_waypoint == from)
        current_waypoint = to;
    for (waypoint_record*& m : movable_waypoints) {
        if (!m)
            break;
        if (m == from)
            m = to;
    }
}

// Closes the gaps left by freed records and lowers the count. Waypoint pointers held in local
// variables across this call may no longer name the same record.
void tidy_waypoint_records()
{
    last_waypoint = compact_pool(waypoint_data, last_waypoint, move_waypoint);
}

// Releases the whole pool at once without unlinking. The pointers in drones, in the planner and in
// the carrier list are not reset here, so callers have to drop or rebuild them.
void quick_and_dirty_destruction_of_all_waypoints()
{
    for (int32_t i = 0; i < last_waypoint; i++)
        waypoint_data[i].in_use = 0;
    last_waypoint = 0;
    quick_yield();
}

// ---- Route editing ------------------------------------------------------------------------------

static waypoint_record* new_waypoint()
{
    waypoint_record* w = allocate_waypoint();
    if (!w)
        return nullptr;     // the full pool has already ended the program
    // The wipe also clears the in_use mark set by the allocation, so it is set again straight
    // after.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    w->in_use = 1;
    // -1 stands for a time not known. Zero would not do, since it is the real arrival time of a
    // route's first waypoint.
    w->arrival_time = -1;
    w->leg_time = -1;
    return w;
}

// Adds at the end of the route and returns the record. On a full route nothing is added and the
// existing last waypoint comes back, so the result is not proof of a new record.
waypoint_record* append_waypoint(drone_record* drone)
{
    int32_t count = 0;
    waypoint_record* tail = nullptr;
    for (waypoint_record* w = drone->first_waypoint; w; w = w->next) {
        tail = w;
        count++;
    }
    if (count >= max_route_waypoints)
        return tail;

    waypoint_record* w = new_waypoint();
    w->previous = tail;
    if (tail) {
        tail->next = w;
        // Later waypoints inherit the speed of the one before. The first starts at speed 0, so the
        // times of those that follow stay at -1 until a speed is set.
        w->type = waypoint_turning;
        w->speed = tail->speed;
    } else {
        drone->first_waypoint = w;
        drone->current_waypoint = w;
        w->type = waypoint_departure;
    }
    w->drone = drone;
    drone->waypoint_count++;
    // With no waypoint selected the new one becomes current, which also does the lettering;
    // otherwise the selection stays and only the letters are renewed.
    if (current_waypoint)
        update_waypoint_letters();
    else
        set_current_waypoint(w);
    return w;
}

// Links a turning point between the given waypoint and its successor, if there is one, taking over
// drone and speed. The position is left at zero for the caller to set.
waypoint_record* insert_after_waypoint(waypoint_record* waypoint)
{
    waypoint_record* w = new_waypoint();
    w->previous = waypoint;
    w->next = waypoint->next;
    if (waypoint->next)
        waypoint->next->previous = w;
    waypoint->next = w;
    w->drone = waypoint->drone;
    w->type = waypoint_turning;
    w->speed = waypoint->speed;
    if (w->drone)
        w->drone->waypoint_count++;
    update_waypoint_letters();
    // Runs a full pass at once instead of leaving it to the thread, so the times are already
    // updated when the caller gets the record.
    update_waypoints();
    return w;
}

// Unlinks the record from everything that names it and frees it last. The record's own next and
// previous stay readable throughout, and the later steps depend on that.
void delete_waypoint(waypoint_record* waypoint)
{
    drone_record* drone = waypoint->drone;
    if (waypoint->previous)
        waypoint->previous->next = waypoint->next;
    else if (drone && drone->first_waypoint == waypoint)
        drone->first_waypoint = waypoint->next;
    if (waypoint->next)
        waypoint->next->previous = waypoint->previous;
    if (drone) {
        drone->waypoint_count--;
        // The drone's own places on the route become null rather than moving to a neighbour; only
        // the planner's selection moves on.
        if (drone->current_waypoint == waypoint)
            drone->current_waypoint = nullptr;
        if (drone->previous_waypoint == waypoint)
            drone->previous_waypoint = nullptr;
    }
    // Must follow the unlinking, because it letters the route again from its head and the deleted
    // record must no longer take a letter. If this was the only waypoint, the selection becomes
    // null.
    set_current_waypoint(waypoint->next ? waypoint->next : waypoint->previous);
    if (waypoint->target)
        for (drone_list_record* e = get_first_drone_list_record(waypoint->target); e;
             e = get_next_drone_list_record(e))
            if (get_drone_list_drone_address(e) == drone) {
                // Removes the first entry that names this drone. The break matters, as the loop
                // would otherwise step on from a destroyed record.
                destroy_drone_list_record(waypoint->target, e);
                break;
            }
    // A deleted waypoint no longer follows its carrier; the list stays in order.
    for (int32_t i = 0; i < max_movable_waypoints && movable_waypoints[i]; i++)
        if (movable_waypoints[i] == waypoint) {
            // Later entries move down one place and the last becomes null, so no gap appears that
            // would end the walks early.
            for (int32_t k = i; k < max_movable_waypoints - 1; k++)
                movable_waypoints[k] = movable_waypoints[k + 1];
            movable_waypoints[max_movable_waypoints - 1] = nullptr;
            break;
        }
    free_waypoint(waypoint);
}

// Stores a value that changes the route's times and asks for the routes to be recalculated.
static void store_and_recalculate(int32_t& field, int32_t value)
{
    // An unchanged value raises no request, so callers can store the same position repeatedly
    // without marking the routes as out of date.
    if (field == value)
        return;
    field = value;
    recalculate_waypoints();
}

void set_waypoint_type(waypoint_record* waypoint, int32_t type) { store_and_recalculate(waypoint->type, type); }
void set_waypoint_x(waypoint_record* waypoint, int32_t x) { store_and_recalculate(waypoint->x, x); }
void set_waypoint_y(waypoint_record* waypoint, int32_t y) { store_and_recalculate(waypoint->y, y); }
void set_waypoint_speed(waypoint_record* waypoint, int32_t speed) { store_and_recalculate(waypoint->speed, speed); }

void set_waypoint_letter(waypoint_record* waypoint, int32_t letter)
{
    if (waypoint->letter == static_cast<uint8_t>(letter))
        return;
    // Letters are held in a byte, so both the comparison and the store use the value cut to 8
    // bits.
    waypoint->letter = static_cast<uint8_t>(letter);
    recalculate_waypoints();
}

// Raises a height below the ground to ground level and leaves a higher one alone: with ground at
// 500, 300 becomes 500 and 800 stays 800.
static int32_t above_terrain(int32_t x, int32_t y, int32_t z)
{
    int32_t ground = get_terrain_elevation(x, y);
    return z < ground ? ground : z;
}

void set_waypoint_position(waypoint_record* waypoint, int32_t x, int32_t y, int32_t z)
{
    // The ground is looked up at the new x and y, before they are stored. Calling set_waypoint_x
    // or set_waypoint_y alone does not adjust the height.
    z = above_terrain(x, y, z);
    set_waypoint_x(waypoint, x);
    set_waypoint_y(waypoint, y);
    store_and_recalculate(waypoint->z, z);
}

void set_waypoint_z(waypoint_record* waypoint, int32_t z)
{
    store_and_recalculate(waypoint->z, above_terrain(waypoint->x, waypoint->y, z));
}

// Stored without requesting a recalculation. The next pass over the route works out the arrival
// afresh and replaces this value.
void set_waypoint_time(waypoint_record* waypoint, int32_t time) { waypoint->arrival_time = time; }
void set_waypoint_delay_time(waypoint_record* waypoint, int32_t time) { waypoint->delay_time = time; }
void set_waypoint_carrier_delay_time(waypoint_record* waypoint, int32_t time) { waypoint->carrier_delay_time = time; }
void set_waypoint_attack_radius(waypoint_record* waypoint, int32_t radius) { waypoint->attack_radius = radius; }

// An index outside 0 to 7 is ignored. The category is stored unchecked, and the name lookup
// handles values outside the table.
void set_waypoint_attack_priority(waypoint_record* waypoint, int32_t index, int32_t category)
{
    if (index >= 0 && index < 8)
        waypoint->attack_priorities[index] = category;
}

// ---- Reading ----------------------------------------------------------------------------------

int32_t get_waypoint_type(const waypoint_record* waypoint) { return waypoint->type; }

void get_waypoint_xyz(const waypoint_record* waypoint, int32_t* x, int32_t* y, int32_t* z)
{
    *x = waypoint->x;
    *y = waypoint->y;
    *z = waypoint->z;
}

int32_t get_waypoint_x(const waypoint_record* waypoint) { return waypoint->x; }
int32_t get_waypoint_y(const waypoint_record* waypoint) { return waypoint->y; }
int32_t get_waypoint_z(const waypoint_record* waypoint) { return waypoint->z; }
int32_t get_waypoint_time(const waypoint_record* waypoint) { return waypoint->arrival_time; }
int32_t get_waypoint_delay_time(const waypoint_record* waypoint) { return waypoint->delay_time; }
int32_t get_waypoint_speed(const waypoint_record* waypoint) { return waypoint->speed; }
int32_t get_waypoint_letter(const waypoint_record* waypoint) { return waypoint->letter; }
int32_t get_waypoint_carrier_delay_time(const waypoint_record* waypoint) { return waypoint->carrier_delay_time; }
int32_t get_waypoint_attack_radius(const waypoint_record* waypoint) { return waypoint->attack_radius; }

// An index outside 0 to 7 reads as category 0, which the name table calls "Undefined".
int32_t get_waypoint_attack_priority(const waypoint_record* waypoint, int32_t index)
{
    return index >= 0 && index < 8 ? waypoint->attack_priorities[index] : 0;
}

// Gives direct access to the eight entries, so the index checks of the single-entry functions do
// not apply to writes made through it.
int32_t* get_waypoint_attack_priority_list(waypoint_record* waypoint)
{
    return waypoint->attack_priorities;
}

const char* get_waypoint_attack_priority_name(const waypoint_record* waypoint, int32_t index)
{
    int32_t category = get_waypoint_attack_priority(waypoint, index);
    return category >= 0 && category < 17 ? sg_target_names[category] : sg_target_names[0];
}

waypoint_record* get_next_waypoint(waypoint_record* waypoint) { return waypoint ? waypoint->next : nullptr; }
waypoint_record* get_previous_waypoint(waypoint_record* waypoint) { return waypoint ? waypoint->previous : nullptr; }

waypoint_record* get_first_waypoint(waypoint_record* waypoint)
{
    while (waypoint && waypoint->previous)
        waypoint = waypoint->previous;
    return waypoint;
}

waypoint_record* get_last_waypoint(waypoint_record* waypoint)
{
    while (waypoint && waypoint->next)
        waypoint = waypoint->next;
    return waypoint;
}

waypoint_record* get_next_waypoint_of_type(waypoint_record* waypoint, int32_t type)
{
    for (; waypoint; waypoint = waypoint->next)
        if (waypoint->type == type)
            return waypoint;
    return nullptr;
}

// The player's aircraft's horizontal distance to a waypoint.
static int32_t player_distance(const waypoint_record* w)
{
    // Without a player viewpoint the distance is measured from the world origin.
    int32_t px = model_vp ? model_vp->x : 0, py = model_vp ? model_vp->y : 0;
    // Subtracting as unsigned makes coordinates that lie very far apart wrap, where signed
    // overflow would be undefined.
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(w->x) - static_cast<uint32_t>(px));
    int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(w->y) - static_cast<uint32_t>(py));
    return get_3d_range(dx, dy, 0);
}

// Scans from the given waypoint, itself included, to one end of the route. The comparison is
// strict, so a waypoint exactly at the range does not count and the first of two equals wins: with
// range 5000 and distances 5000, 3000, 3000 the second is returned. When nothing is found,
// distance_out is not written.
static waypoint_record* nearest_of_type(waypoint_record* w, int32_t type, int32_t range, int32_t* distance_out,
                                        bool forwards)
{
    waypoint_record* best = nullptr;
    int32_t best_distance = range;
    for (; w; w = forwards ? w->next : w->previous) {
        if (w->type != type)
            continue;
        int32_t d = player_distance(w);
        if (d < best_distance) {
            best = w;
            best_distance = d;
        }
    }
    if (best && distance_out)
        *distance_out = best_distance;
    return best;
}

waypoint_record* get_next_nearest_waypoint_of_specified_type_thats_within_range(waypoint_record* waypoint,
                                                                                 int32_t type, int32_t range,
                                                                                 int32_t* distance_out)
{
    return nearest_of_type(waypoint, type, range, distance_out, true);
}

waypoint_record* get_previous_nearest_waypoint_of_specified_type_thats_within_range(waypoint_record* waypoint,
                                                                                     int32_t type, int32_t range,
                                                                                     int32_t* distance_out)
{
    return nearest_of_type(waypoint, type, range, distance_out, false);
}

// Compares in screen coordinates, so the catch area is a square of 11 pixels either way whatever
// the map scale. The earliest match on the route wins.
static waypoint_record* route_waypoint_near(drone_record* drone, int32_t sx, int32_t sy)
{
    constexpr int32_t reach = 11;   // pixels
    for (waypoint_record* w = drone->first_waypoint; w; w = w->next) {
        int32_t wx, wy;
        transform_2d_point(w->x, w->y, &wx, &wy);
        if (std::abs(wx - sx) <= reach && std::abs(wy - sy) <= reach)
            return w;
    }
    return nullptr;
}

waypoint_record* get_waypoint_at(int32_t x, int32_t y)
{
    int32_t sx, sy;
    transform_2d_point(x, y, &sx, &sy);
    // The selected drone's route is tried first, so where routes overlap on the map a click stays
    // with the drone being edited.
    if (current_drone)
        if (waypoint_record* w = route_waypoint_near(current_drone, sx, sy))
            return w;
    if (!current_task)
        return nullptr;
    for (drone_record* d = current_task->first_drone; d; d = d->next) {
        if (d == current_drone)
            continue;
        if (waypoint_record* w = route_waypoint_near(d, sx, sy)) {
            // A hit on another drone of the task selects that drone. The current waypoint is not
            // changed here; that is left to the caller.
            set_current_drone(d);
            return w;
        }
    }
    return nullptr;
}

// ---- Current waypoint and letters ---------------------------------------------------------------

void set_current_waypoint(waypoint_record* waypoint)
{
    current_waypoint = waypoint;
    // Clearing the selection with null leaves the current drone as it was.
    if (waypoint)
        set_current_drone(waypoint->drone);
    update_waypoint_letters();
}

waypoint_record* get_current_waypoint()
{
    return current_waypoint;
}

// Counts from 0 at the head of the route. A negative number or one past the end leaves the
// selection unchanged.
void set_current_waypoint_number(int32_t n)
{
    drone_record* drone = current_waypoint ? current_waypoint->drone : current_drone;
    if (!drone || n < 0)
        return;
    waypoint_record* w = drone->first_waypoint;
    for (int32_t i = 0; w && i < n; i++)
        w = w->next;
    if (w)
        set_current_waypoint(w);
}

// Searches the route of the current waypoint from its head. Letters repeat on long routes, in
// which case the earliest match is returned.
waypoint_record* get_waypoint_with_letter(int32_t letter)
{
    for (waypoint_record* w = get_first_waypoint(current_waypoint); w; w = w->next)
        if (w->letter == static_cast<uint8_t>(letter))
            return w;
    return nullptr;
}

// Runs A to W, then a to w, then starts again at A, giving 46 letters. X, Y and Z in both cases
// are kept for targets.
static uint8_t advance_route_letter(uint8_t c)
{
    if (c == 'W')
        return 'a';
    if (c == 'w')
        return 'A';
    return static_cast<uint8_t>(c + 1);
}

// Cycles X, Y, Z, x, y, z and back to X, so the seventh target shares its letter with the first.
static uint8_t advance_target_letter(uint8_t c)
{
    if (c == 'Z')
        return 'x';
    if (c == 'z')
        return 'X';
    return static_cast<uint8_t>(c + 1);
}

void update_waypoint_letters()
{
    if (!current_waypoint)
        return;
    int32_t flow = game_flow;
    // In these game modes a task with a battle cell letters its targets in sequence with the rest
    // of the route.
    bool battle = current_task && current_task->battle_cell &&
                  (flow == game_flow_single_missions || flow == game_flow_campaign || flow == game_flow_command_game);
    uint8_t route_letter = 'A', target_letter = 'X';
    // Departure, turning point, target, turning point become A, B, X, C; in the battle case they
    // become A, B, C, D.
    for (waypoint_record* w = get_first_waypoint(current_waypoint); w; w = w->next) {
        int32_t t = w->type;
        // These types use up no letter and keep whatever they had, which is zero for a new record.
        if (t == waypoint_optional_target || t == waypoint_initial_point || t == waypoint_unknown)
            continue;
        bool target_type = t == waypoint_target || t == waypoint_recon || t == waypoint_human_defend ||
                           t == waypoint_human_attack || t == waypoint_mine_lay;
        if (target_type && !battle) {
            w->letter = target_letter;
            target_letter = advance_target_letter(target_letter);
        } else {
            w->letter = route_letter;
            route_letter = advance_route_letter(route_letter);
        }
    }
}

// ---- Times --------------------------------------------------------------------------------------

void recalculate_waypoints()
{
    waypoint_recalculate_required = 2;
}

// Covers the drones of planned tasks only, and always returns 1.
int32_t update_waypoints()
{
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            update_drone_waypoints(d);
    return 1;
}

// Works from the head of the route, since each arrival builds on the one before. The first
// waypoint is time zero, and the waypoints' delay times take no part in the sum.
void update_drone_waypoints(drone_record* drone)
{
    waypoint_record* previous = nullptr;
    for (waypoint_record* w = drone->first_waypoint; w; previous = w, w = w->next) {
        if (!previous) {
            w->arrival_time = 0;
            w->leg_time = 0;
            w->leg_length = 0;
            continue;
        }
        // Wraps as unsigned for the same reason as in player_distance.
        int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(w->x) - static_cast<uint32_t>(previous->x));
        int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(w->y) - static_cast<uint32_t>(previous->y));
        int32_t dz = static_cast<int32_t>(static_cast<uint32_t>(w->z) - static_cast<uint32_t>(previous->z));
        w->leg_length = get_3d_range(dx, dy, dz);
        if (w->speed > 0 && previous->arrival_time >= 0) {
            // The division gives whole seconds, then 200 ticks to the second. A leg of 839895 at
            // speed 43200 gives 19 seconds, or 3800 ticks. The 64-bit sum lets a long time be
            // capped instead of overflowing.
            int64_t leg = static_cast<int64_t>(w->leg_length / w->speed) * 200;
            w->leg_time = static_cast<int32_t>(leg > INT32_MAX ? INT32_MAX : leg);
            int64_t arrival = leg + previous->arrival_time;
            w->arrival_time = static_cast<int32_t>(arrival > INT32_MAX ? INT32_MAX : arrival);
        } else if (w->speed > 0) {
            // The previous arrival is unknown, so this one is too, though the leg's own duration
            // can still be given. One waypoint without speed therefore leaves every later arrival
            // on the route at -1.
            w->leg_time = static_cast<int32_t>(static_cast<int64_t>(w->leg_length / w->speed) * 200);
            w->arrival_time = -1;
        } else {
            w->arrival_time = -1;
            w->leg_time = -1;
        }
    }
}

void update_current_waypoint()
{
    if (current_waypoint && current_waypoint->drone)
        update_drone_waypoints(current_waypoint->drone);
}

// Body of the recalculation thread. It waits for the first request and from then on repeats passes
// without end, yielding between them.
void map_waypoint_recalculate()
{
    while (!read_flag(waypoint_recalculate_required))
        yield();
    set_priority(low_priority);
    for (;;) {
        // Set to 1 before the pass so that an edit made during it, which writes 2, can be told
        // apart. Only a flag still at 1 afterwards is cleared; a 2 stays to show that the times
        // are behind.
        store_flag(waypoint_recalculate_required, 1);
        update_waypoints();
        if (read_flag(waypoint_recalculate_required) == 1)
            store_flag(waypoint_recalculate_required, 0);
        yield();
    }
}

void install_waypoints()
{
    create_thread("Waypoint Recalc", map_waypoint_recalculate, 0x4000);
}

// ---- Carrier waypoints --------------------------------------------------------------------------

static int32_t movable_count;

static void clear_movable_waypoints()
{
    for (waypoint_record*& m : movable_waypoints)
        m = nullptr;
    movable_count = 0;
}

static void add_movable_waypoint(waypoint_record* w)
{
    // One slot is held back for the null that ends the list, so it takes max_movable_waypoints - 1
    // entries.
    if (movable_count >= max_movable_waypoints - 1) {
        debug_log_fatal_long("Too many movable waypoints.", source, 2010);
        return;
    }
    movable_waypoints[movable_count++] = w;
    movable_waypoints[movable_count] = nullptr;
}

// Looks through the drones of side 1 tasks and returns the first with the id. The excluded drone
// is the waypoint's own, which must not become its own carrier.
static drone_record* find_allied_carrier(int32_t id, const drone_record* except)
{
    for (task_record* t = first_planned_task; t; t = t->next) {
        if (t->side != 1)
            continue;
        for (drone_record* d = t->first_drone; d; d = d->next)
            if (d != except && d->id_number == id)
                return d;
    }
    return nullptr;
}

// Rebuilds the carrier links and the list from scratch. Run it again after routes, types or
// carrier ids change, because the update works only from this list.
void set_drone_dependent_waypoints()
{
    note_call("set_drone_dependent_waypoints");
    clear_movable_waypoints();
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                // Cleared for every waypoint first, so a link does not outlive a change of type or
                // the loss of its carrier.
                w->carrier = nullptr;
                if (!is_carrier_waypoint_type(w->type))
                    continue;
                if (drone_record* c = find_allied_carrier(w->carrier_id, d)) {
                    w->carrier = c;
                    add_movable_waypoint(w);
                }
            }
}

// Returns 1 when each side 1 carrier take-off and landing has a carrier. It reads the links made
// by set_drone_dependent_waypoints, so that has to run first; the list itself is left empty.
int32_t check_drone_dependent_waypoints()
{
    clear_movable_waypoints();
    int32_t ok = 1, counted = 0;
    for (task_record* t = first_planned_task; t; t = t->next) {
        if (t->side != 1)
            continue;
        for (drone_record* d = t->first_drone; d; d = d->next)
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                if (w->type != waypoint_carrier_takeoff && w->type != waypoint_carrier_landing)
                    continue;
                if (++counted >= max_movable_waypoints)
                    debug_log_fatal_long("Too many movable waypoints.", source, 2090);
                if (!w->carrier)
                    ok = 0;
            }
    }
    return ok;
}

// Each side 1 carrier landing must directly follow an approach, and that a pre-approach. The first
// break in this order returns 0; routes without a carrier landing pass.
int32_t check_approach_waypoints()
{
    for (task_record* t = first_planned_task; t; t = t->next) {
        if (t->side != 1)
            continue;
        for (drone_record* d = t->first_drone; d; d = d->next)
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                if (w->type != waypoint_carrier_landing)
                    continue;
                waypoint_record* approach = w->previous;
                if (!approach || approach->type != waypoint_carrier_approach)
                    return 0;
                waypoint_record* pre = approach->previous;
                if (!pre || pre->type != waypoint_carrier_pre_approach)
                    return 0;
            }
    }
    return 1;
}

// Distances along a heading (binary angle, 0 along +y) with the table's sines, rounded.
static int32_t along_x(int32_t distance, binary_angle a)
{
    // The sine carries 31 fraction bits, so the product is formed in 64 bits and shifted down by
    // 31. Adding half a unit first rounds to nearest: 256000 at a sine of one half gives 128000.
    return static_cast<int32_t>((static_cast<int64_t>(distance) * table_sine(a) + (1ll << 30)) >> 31);
}

static int32_t along_y(int32_t distance, binary_angle a)
{
    return static_cast<int32_t>((static_cast<int64_t>(distance) * table_cosine(a) + (1ll << 30)) >> 31);
}

// Places the waypoint at a distance from a point along a heading; a negative distance lies behind
// it. Going through the setters means a change also requests new times.
static void place_from(waypoint_record* w, int32_t x, int32_t y, int32_t distance, binary_angle a)
{
    set_waypoint_x(w, static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(along_x(distance, a))));
    set_waypoint_y(w, static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(along_y(distance, a))));
}

// Lengths are in 1/256 foot, so 65 ft is 65 * 256 = 16640. Speeds are the same unit per second:
// 100 knots is about 168.8 ft/s, hence roughly 43200.
static constexpr int32_t deck_height = 16640;             // 65 ft
static constexpr int32_t helicopter_approach_speed = 43200;   // 100 knots
static constexpr binary_angle eight_degrees = 8 * angle_per_degree;
static constexpr binary_angle three_degrees = 3 * angle_per_degree;

// Moves each listed waypoint to its place relative to the carrier's present position and heading.
// Types without a case of their own stay on the carrier at deck height.
void update_drone_dependent_waypoints()
{
    for (waypoint_record* w : movable_waypoints) {
        if (!w)
            break;
        drone_record* c = w->carrier;
        if (!c)
            continue;
        bool helicopter = w->drone && w->drone->drone_class == 1;
        binary_angle h = c->heading;
        int32_t cx = c->position.x, cy = c->position.y;
        set_waypoint_x(w, cx);
        set_waypoint_y(w, cy);
        // Heights are written directly, so they are neither raised to the terrain nor a reason for
        // a recalculation by themselves.
        w->z = deck_height;
        switch (w->type) {
        case waypoint_carrier_landing:
            if (helicopter)
                place_from(w, cx, cy, -25600, h);
            else
                place_from(w, cx, cy, -67840, h - eight_degrees);
            break;
        case waypoint_carrier_approach:
            if (helicopter) {
                place_from(w, cx, cy, -2560000, h);
                w->z = 51200;
                // The carrier's speed is added so that the helicopter closes on the moving ship at
                // 100 knots.
                set_waypoint_speed(w, c->speed + helicopter_approach_speed);
            } else {
                w->z = 107520;
                place_from(w, cx, cy, -1297152, h - eight_degrees);
            }
            break;
        case waypoint_carrier_post_takeoff:
            place_from(w, cx, cy, 256000, h);
            break;
        case waypoint_carrier_pre_approach:
            if (helicopter) {
                place_from(w, cx, cy, -5120000, h);
                w->z = 128000;
                set_waypoint_speed(w, c->speed + helicopter_approach_speed);
            } else {
                place_from(w, cx, cy, -5406720, h - eight_degrees);
                w->z = 384000;
            }
            break;
        default:
            break;
        }
    }
}

// Lays the carrier waypoints out from the carrier's planned route instead of its live position:
// the origin is its start waypoint, and the heading is the direction from there to the next one.
void reset_movable_waypoints()
{
    bool have_reference = false, have_angle = false;
    int32_t rx = 0, ry = 0, rz = 0;
    binary_angle a = 0, last_angle = 0;
    for (task_record* t = first_planned_task; t; t = t->next) {
        if (t->side != 1)
            continue;
        for (drone_record* d = t->first_drone; d; d = d->next) {
            // The carrier is taken from the drone's first waypoint. A drone without one there uses
            // the reference found for an earlier drone.
            drone_record* c = d->first_waypoint ? d->first_waypoint->carrier : nullptr;
            if (c) {
                waypoint_record* start = c->first_waypoint;
                for (int32_t i = 0; start && i < c->start_waypoint; i++)
                    start = start->next;
                if (start) {
                    rx = start->x, ry = start->y, rz = start->z;
                    waypoint_record* next = start->next;
                    // With no waypoint after the start, both differences are zero and the heading
                    // is whatever iarctan360f gives for that.
                    int32_t dx = next ? static_cast<int32_t>(static_cast<uint32_t>(next->x) - static_cast<uint32_t>(rx)) : 0;
                    int32_t dy = next ? static_cast<int32_t>(static_cast<uint32_t>(next->y) - static_cast<uint32_t>(ry)) : 0;
                    a = iarctan360f(dx, dy);
                    have_reference = true;
                }
            }
            // Ends the whole function, not just this drone, when no carrier has been found so far.
            if (!have_reference)
                return;
            bool helicopter = d->drone_class == 1;
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                switch (w->type) {
                case waypoint_carrier_takeoff:
                    set_waypoint_x(w, rx);
                    set_waypoint_y(w, ry);
                    w->z = deck_height;
                    break;
                case waypoint_carrier_landing: {
                    // Uses the angle left by the latest approach, pre-approach or post-take-off
                    // waypoint, or the carrier's heading if there was none. After an aeroplane
                    // approach at heading minus 8 degrees, adding 3 puts the landing at minus 5.
                    binary_angle l = have_angle ? last_angle : a;
                    w->z = deck_height;
                    if (helicopter)
                        place_from(w, rx, ry, -25600, l);
                    else
                        place_from(w, rx, ry, -67840, l + three_degrees);
                    break;
                }
                case waypoint_carrier_approach:
                    if (helicopter) {
                        last_angle = a;
                        place_from(w, rx, ry, -2560000, a);
                        w->z = 51200;
                        // The carrier's speed is not added here, unlike in
                        // update_drone_dependent_waypoints.
                        set_waypoint_speed(w, helicopter_approach_speed);
                    } else {
                        last_angle = a - eight_degrees;
                        place_from(w, rx, ry, -1297152, last_angle);
                        w->z = 107520;
                    }
                    have_angle = true;
                    break;
                case waypoint_carrier_post_takeoff:
                    last_angle = a;
                    have_angle = true;
                    place_from(w, rx, ry, 256000, a);
                    w->z = rz;
                    break;
                case waypoint_carrier_pre_approach:
                    if (helicopter) {
                        last_angle = a;
                        place_from(w, rx, ry, -5120000, a);
                        w->z = 128000;
                        set_waypoint_speed(w, helicopter_approach_speed);
                    } else {
                        last_angle = a - eight_degrees;
                        place_from(w, rx, ry, -5406720, last_angle);
                        w->z = 384000;
                    }
                    have_angle = true;
                    break;
                default:
                    break;
                }
            }
        }
    }
}

// ---- Debug descriptions -------------------------------------------------------------------------

static size_t debug_length;

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// the format.
static void describe(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void describe(const char* format, ...)
{
    if (debug_length >= sizeof(waypoint_debug_text) - 1)
        return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(waypoint_debug_text + debug_length, sizeof(waypoint_debug_text) - debug_length, format,
                           args);
    va_end(args);
    // vsnprintf returns the length the text would have needed, not what fitted. With 4090
    // characters in the buffer, a 20-character line gives 4110, which is brought back to 4095, the
    // place of the final null.
    if (n > 0)
        debug_length += static_cast<size_t>(n);
    if (debug_length > sizeof(waypoint_debug_text) - 1)
        debug_length = sizeof(waypoint_debug_text) - 1;
}

// Every display function begins here, so the buffer holds only the latest description, and a null
// argument leaves it empty.
static void start_description()
{
    debug_length = 0;
    waypoint_debug_text[0] = '\0';
}

static void describe_waypoint(waypoint_record* w)
{
    describe("Waypoint %p\n", static_cast<void*>(w));
    describe("         Pred %p\n", static_cast<void*>(w->previous));
    describe("         Succ %p\n", static_cast<void*>(w->next));
    // A waypoint without a letter prints a space, because a zero character would end the text
    // early for anyone reading the buffer.
    describe("         letter %c\n", w->letter ? w->letter : ' ');
    describe("         XYZ %08x %08x %08x\n", static_cast<uint32_t>(w->x), static_cast<uint32_t>(w->y),
             static_cast<uint32_t>(w->z));
    // At 256 units to the foot a kilometre is about 839895 units. Part kilometres are dropped.
    describe("         Leg Distance %dkm\n", w->leg_length / 839895);
    int32_t t = w->arrival_time;
    // Splits ticks of 1/200 second into hours, minutes, seconds and hundredths: 3800 prints as
    // 00:00:19.00. An unknown time of -1 prints as all zeros.
    describe("         Time %02d:%02d:%02d.%02d\n", t / 720000, t / 12000 % 60, t / 200 % 60, t / 2 % 100);
}

static void describe_drone(drone_record* d, int32_t with_target)
{
    describe("Drone %p\n", static_cast<void*>(d));
    if (get_drone_side(d) == 3)
        debug_log_fatal_long("      Side Invalid", source, 2900);
    if (with_target && d->target)
        display_target_debug(d->target);
    for (waypoint_record* w = d->first_waypoint; w; w = w->next)
        describe_waypoint(w);
}

// The heading is itself a format and must take exactly one pointer, the task's address.
static void describe_task(task_record* task, const char* heading)
{
    describe(heading, static_cast<void*>(task));
    describe("Task Pred %p\n", static_cast<void*>(task->previous));
    describe("Task Succ %p\n", static_cast<void*>(task->next));
    if (task->side > 2)
        debug_log_fatal_long("Task Side Invalid", source, 2950);
    // Only the air tasks have short names here; the war model prints every type.
    if (task->task_type > 7 || task->task_type < 0)
        describe("Task Type INVALID\n");
    else
        describe("%s\n", task_names[task->task_type]);
    describe("Task Size %d\n", task->drone_count);
    describe("Task's First Drone %p\n", static_cast<void*>(task->first_drone));
    for (drone_record* d = task->first_drone; d; d = d->next)
        describe_drone(d, 1);
}

void display_task_debug(task_record* task)
{
    start_description();
    if (task)
        describe_task(task, "Task %p\n");
}

void display_user_task_debug()
{
    start_description();
    if (user_task)
        describe_task(user_task, "User Task %p\n");
}

void display_drone_debug(drone_record* drone)
{
    start_description();
    if (drone)
        describe_drone(drone, 0);
}

void display_drone_debug_with_recurse(drone_record* drone, int32_t with_target)
{
    start_description();
    if (drone)
        describe_drone(drone, with_target);
}

void display_waypoint_debug(waypoint_record* waypoint)
{
    start_description();
    if (waypoint)
        describe_waypoint(waypoint);
}

// Key handler that ignores its argument and refreshes the buffer with the user's task.
static int32_t user_task_debug_key(int32_t)
{
    display_user_task_debug();
    return 1;
}

// Replaces all tasks with a single side 1 user task, whose one drone gets a departure and a
// turning point, both still at the origin, so the key has something to describe.
void test_waypoint_stuff()
{
    destroy_all_tasks();
    register_key(4113, user_task_debug_key);    // Alt+W
    task_record* task = create_task();
    set_task_side(task, 1);
    set_task_type(task, 1);
    set_user_task(task);
    drone_record* drone = create_drone(task);
    set_drone_position(drone, 0, 0, 0);
    append_waypoint(drone);
    append_waypoint(drone);
}

} // namespace skarn
