// source/drone/drone.cpp
#include "source/drone/drone.h"

#include <cstdlib>
#include <cstring>

#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "source/avionics/viewmode.h"
#include "source/avionics/cameras.h"
#include "source/avionics/padlock.h"
#include "source/drone/air_combat.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/dheader.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation.h"
#include "source/drone/humans.h"
#include "source/drone/notify.h"
#include "source/drone/pool.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/calllog.h"
#include "source/forces.h"
#include "source/gameloop.h"
#include "source/menus/debugkeys.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/warmodel/target_aquire.h"

namespace skarn {

// Keeps the drone records in a fixed pool and manages them from creation to release. create_drone
// appends a record to its task's list and builds it as a starting shape; set_drone_object_number
// or set_drone_formation_type then gives it its real shape, class and weapons. Formation members
// hang from their leader's first_member list instead of the task's list, but share the leader's
// task. Other records name drones by raw address, so destroying a drone has to drop those names
// and moving one has to rewrite them. default_sub_object_list is a shared scratch list: it is
// filled just before an object is built from it.
static const char* const source = "\\source\\drone\\drone";

drone_record drone_data[max_drones];
// High-water mark of the pool: records at or past it are not handed out yet, so the loops that
// scan drones stop here and test in_use for the holes below it.
int32_t last_drone_cntr;

drone_record* user_drone;
drone_record* current_drone;
drone_record* debug_drone;
// The leader whose formation the camera walk is currently inside. Members have no link back to
// their leader, so the walk needs this to find its way out again.
drone_record* last_drone;
// Running number given to each record that setup_drone prepares, formation members included.
int32_t command_drone_id_number;
int32_t default_sub_object_list[200];

// The shape every drone is built as until it is given its own.
static constexpr int32_t setup_shape = 34;
static constexpr int32_t player_type_shape = 453;

// ---- Pool -------------------------------------------------------------------------------------

drone_record* allocate_drone()
{
    // Fresh records come first; holes left by free_drone are searched only once the counter has
    // reached max_drones. The record still holds its old contents, so create_drone and
    // create_simple_drone clear it before use.
    if (last_drone_cntr < max_drones) {
        drone_record* d = &drone_data[last_drone_cntr++];
        d->in_use = 1;
        return d;
    }
    for (drone_record& d : drone_data)
        if (!d.in_use) {
            d.in_use = 1;
            return &d;
        }
    debug_log_fatal_long("Allocate Drone - too many drones used (MAX %d (%dk))", source, 120, max_drones,
                         static_cast<int32_t>(sizeof(drone_data) / 1024));
    return nullptr;
}

// Releases only what the record itself holds. Lists, map links and the 3D object must be dealt
// with before this call, as destroy_drone and destroy_member_of do. The decoy pointers are cleared
// after the free, so freeing the same record again finds nulls.
void free_drone(drone_record* drone)
{
    padlock_forget_object(&drone->object);
    drone->in_use = 0;
    std::free(drone->chaff_decoy);
    drone->chaff_decoy = nullptr;
    std::free(drone->flare_decoy);
    drone->flare_decoy = nullptr;
}

static void zero_drone(drone_record* drone)
{
    // The clear also wipes the in_use mark that allocate_drone has just set, so it must be set
    // again or the next search could hand out the same record.
    std::memset(static_cast<void*>(drone), 0, sizeof(*drone));
    drone->in_use = 1;
}

// A drone still linked into the mobile-object map leaves it before its record is freed, so that
// no sector list keeps a freed record.
static void unlink_from_map(drone_record* drone)
{
    if (drone->object.map_list)
        remove_mobile_object(&drone->object);
}

// Selections that name a freed record are dropped with it.
static void forget_drone(drone_record* drone)
{
    if (user_drone == drone)
        user_drone = nullptr;
    if (camera_drone == drone)
        camera_drone = nullptr;
    if (last_drone == drone)
        last_drone = nullptr;
    if (debug_drone == drone)
        debug_drone = nullptr;
    if (current_drone == drone)
        current_drone = nullptr;
    if (drone_camera_subject == &drone->object)
        drone_camera_subject = nullptr;
}

// With both watch numbers at zero each new drone matches, so the camera subject and debug_drone
// follow the latest one created. Numbers in a task start at 0, so watch_task 5 with watch_drone 0
// picks the first drone of task 5.
static bool watched(const drone_record* drone)
{
    if (!watch_task && !watch_drone)
        return true;
    return drone->task->task_number == watch_task && drone->number_in_task == watch_drone;
}

drone_record* create_drone(task_record* task)
{
    drone_record* drone = allocate_drone();
    zero_drone(drone);
    drone_record* tail = task->first_drone;
    while (tail && tail->next)
        tail = tail->next;
    if (tail) {
        tail->next = drone;
        drone->previous = tail;
    } else {
        task->first_drone = drone;
    }
    // Drones are numbered from 0 in order of creation. Number and task are stored before
    // setup_drone runs, because it raises the task's live count and derives the attention level
    // from the task's type and side.
    drone->number_in_task = task->drone_count++;
    drone->task = task;
    setup_drone(drone);
    drone->object.flags = (drone->object.flags & ~instance_side_mask) |
                          (static_cast<uint32_t>(task->side & 3) << instance_side_shift);
    // Drones of side 2 start as kills still to be made; copy_drone later overwrites this with the
    // state of its source.
    if (task->side == 2)
        set_drone_kill_outstanding(drone);
    if (watched(drone)) {
        set_drone_camera_subject(&drone->object);
        debug_drone = drone;
    }
    initialise_drone_notify_list(drone);
    // A percentage: a new drone starts at the full 100 until set_random_drone or a copy changes
    // it.
    drone->random_drone = 100;
    return drone;
}

// Brings a record to its starting state, for task drones and formation members alike. Anything the
// caller wants to keep, such as position or side, must be written after this call, since position,
// attitude, route and object are reset here.
void setup_drone(drone_record* drone)
{
    drone->driver = -1;
    drone->first_member = nullptr;
    drone->formation_type = 0;
    drone->drone_class = 2;
    // The list is shared by all drones, so it is cleared to keep the sub-objects written for the
    // previous drone out of this one.
    std::memset(default_sub_object_list, 0, sizeof(default_sub_object_list));
    construct_3d_object(setup_shape, &drone->object, &drone->position, default_sub_object_list);
    drone->object.flags &= ~(1u << 7 | 1u << 8 | instance_destroyed | 1u << 15);
    drone->object.flags |= instance_drone_object;
    // These are the object's links in the mobile-object map, not the drone's list links. A
    // map_list of 0 means the object is in no sector, which unlink_from_map relies on.
    drone->object.previous = drone->object.next = nullptr;
    drone->object.map_list = 0;
    // The way back from a 3D object to its drone: has_drone_aquired_user reads it, and move_drone
    // must renew it.
    drone->object.owner = drone;
    // Formation members count here too, because create_simple_drone sets the task first.
    // drone_count, by contrast, covers only the drones in the task's own list.
    if (drone->task)
        drone->task->live_count++;

    drone->position.x = drone->position.y = drone->position.z = 0;
    std::memset(drone->position.matrix, 0, sizeof(drone->position.matrix));
    drone->heading = drone->pitch = drone->roll = 0;
    drone->speed = 0;
    drone->movement_words[1] = 0;
    std::memset(drone->ghost_target, 0, sizeof(drone->ghost_target));
    drone->time_to_target = 0;
    drone->first_waypoint = drone->current_waypoint = drone->previous_waypoint = nullptr;
    drone->waypoint_count = 0;
    drone->start_waypoint = 0;
    drone->time_till_waypoint = 0;
    drone->start_time = 0;
    drone->next_flare_time = 0;
    drone->class_record = nullptr;
    drone->dead = 0;
    drone->flight_mode = 0;
    std::memset(drone->cloaking, 0, sizeof(drone->cloaking));
    drone->destroyed_status = 0;
    std::memset(drone->landing, 0, sizeof(drone->landing));
    std::memset(&drone->own_target, 0, sizeof(drone->own_target));
    drone->own_target.drone = drone;
    drone->smoke = drone->second_smoke = nullptr;
    drone->ground_check_timer = 0;
    drone->pitch_floor = 0;
    drone->afterburner_glow = drone->rotor_angle = drone->sweep_angle = drone->g_load = 0;
    drone->half_word_57 = 0;
    drone->wing_position = 0;
    drone->word_32 = 0;
    drone->wing_tip_trails[0] = drone->wing_tip_trails[1] = -1;
    drone->carrier_index = drone->carrier_slot = 255;
    drone->cap_index = 255;
    // A copied drone also uses up a number here, then takes over the number of its source in
    // initialise_drones_command_data.
    drone->command_drone_id_number = command_drone_id_number++;
    drone->flags |= drone_flag_en_route;
    drone->flags &= ~(drone_flag_retreat | 0x1FCu << 8 | 7u << 20 | 7u << 29);
    drone->flag_byte &= ~7u;
    initialise_drone_weapons(drone);
    // Needs the task link, and reads drone_task_type, which is 0 on a newly cleared record, so the
    // task's own type decides the level.
    initialise_drone_attention_level(drone);
}

static void destroy_member_of(drone_record* leader, drone_record* member);

static void destroy_formation_members(drone_record* drone)
{
    // Takes the head each time. The loop ends because destroy_member_of moves first_member on to
    // the next member before it frees the record.
    while (drone->first_member)
        destroy_member_of(drone, drone->first_member);
}

// Takes the drone out of the lists and selections that name it, then releases its parts and
// finally the record. The drone's own next and previous are left untouched while its neighbours
// are joined, because a later step still reads them to choose a new current drone.
void destroy_drone(drone_record* drone, int32_t carrier)
{
    task_record* task = drone->task;

    // 1. An aircraft of a carrier mission being loaded leaves its carrier's deck list.
    if (carrier_loading_flag && carrier) {
        waypoint_record* named = nullptr;
        // There is no break, so with several carrier waypoints on the route the last one names the
        // carrier.
        for (waypoint_record* w = drone->first_waypoint; w; w = w->next)
            if (is_carrier_waypoint_type(w->type))
                named = w;
        if (named) {
            drone_record* found = nullptr;
            // The carrier is matched by id_number, the number that reorder_drone_id_numbers stores
            // in carrier_id. The break leaves only the inner loop; the test of found ends the
            // outer one.
            for (task_record* t = first_planned_task; t && !found; t = t->next)
                for (drone_record* d = t->first_drone; d; d = d->next)
                    if (d->id_number == named->carrier_id) {
                        found = d;
                        break;
                    }
            if (!found)
                debug_log_fatal_long("Unable to find carrier for this aircraft", source, 420);
            else
                remove_aircraft_from_carrier_data(found, drone);
        }
    }

    // 2. The debug drone goes to the first drone of the first task that remains.
    if (debug_drone == drone) {
        // The drone is still linked at this point, so the first drone found may be the one being
        // destroyed. In that case its successor is taken, which is null when it was alone in the
        // task.
        drone_record* first = first_planned_task ? first_planned_task->first_drone : nullptr;
        debug_drone = first == drone ? drone->next : first;
    }

    // 3, 4. Out of the task.
    task->drone_count--;
    if (task->first_drone == drone)
        task->first_drone = drone->next;
    if (drone->previous)
        drone->previous->next = drone->next;
    if (drone->next)
        drone->next->previous = drone->previous;

    remove_drone_target_record_from_list(task, drone, 0, 0);
    // The members go while their leader's record is still valid. The leader has already left the
    // task's list, so it is handed to destroy_member_of directly and not searched for.
    destroy_formation_members(drone);

    drone->current_waypoint = nullptr;
    // The loop depends on delete_waypoint moving first_waypoint on to the next waypoint.
    while (drone->first_waypoint)
        delete_waypoint(drone->first_waypoint);

    // The neighbour becomes current, and set_current_drone moves the current task and waypoint
    // along with it. For the last drone of a task both links are null and current_drone becomes
    // null.
    if (current_drone == drone)
        set_current_drone(drone->next ? drone->next : drone->previous);

    unlink_from_map(drone);
    // Must come before the object is destructed, because releasing a human's data puts its hidden
    // flash back onto that object.
    free_human_data(drone);
    destruct_3d_object(&drone->object);
    drone_release_target(drone);
    forget_drone(drone);
    free_drone(drone);
}

// Makes a new drone in the given task with the shape or formation, route, kill state and command
// data of the source. The waypoints are duplicated, so editing the copy's route leaves the
// source's route alone.
drone_record* copy_drone(drone_record* source_drone, task_record* task)
{
    drone_record* drone = create_drone(task);
    drone->id_number = source_drone->id_number;
    if (source_drone->formation_type) {
        // The members are rebuilt from the formation table, not from the source's members. Both
        // lists are built in the same order, so walking them side by side pairs each member with
        // its counterpart.
        set_drone_formation_type(drone, source_drone->formation_type);
        drone_record* to = drone->first_member;
        for (drone_record* from = source_drone->first_member; from && to; from = from->next, to = to->next)
            initialise_drones_command_data(to, from);
    } else {
        set_drone_formation_type(drone, 0);
        set_drone_object_number(drone, source_drone->object.shape);
    }
    drone->start_waypoint = source_drone->start_waypoint;
    // create_drone may already have marked the copy as outstanding by its side, so the three kill
    // bits are replaced as a group and not merged.
    constexpr uint32_t kill_flags = drone_flag_kill_failure | drone_flag_kill_success | drone_flag_kill_outstanding;
    drone->flags = (drone->flags & ~kill_flags) | (source_drone->flags & kill_flags);

    waypoint_record* tail = nullptr;
    for (waypoint_record* from = source_drone->first_waypoint; from; from = from->next) {
        waypoint_record* w = allocate_waypoint();
        *w = *from;
        // The structure copy brought over the source's owner and links as well. They are replaced
        // here so that the new waypoint belongs to the copy and is chained only to other new
        // waypoints.
        w->in_use = 1;
        w->drone = drone;
        w->previous = tail;
        w->next = nullptr;
        if (tail)
            tail->next = w;
        else
            drone->first_waypoint = w;
        // Translates the current waypoint by position in the route: if the source is at its third
        // waypoint, the copy points to its own third one. A source with no current waypoint leaves
        // the copy with none.
        if (from == source_drone->current_waypoint)
            drone->current_waypoint = w;
        tail = w;
    }
    drone->waypoint_count = source_drone->waypoint_count;
    initialise_drones_command_data(drone, source_drone);
    return drone;
}

void initialise_drones_command_data(drone_record* drone, drone_record* source_drone)
{
    std::memcpy(drone->cloaking, source_drone->cloaking, sizeof(drone->cloaking));
    drone->command_drone_id_number = source_drone->command_drone_id_number;
    drone->destroyed_status = source_drone->destroyed_status;
    std::memcpy(drone->landing, source_drone->landing, sizeof(drone->landing));
    drone->drone_task_type = source_drone->drone_task_type;
    drone->random_drone = source_drone->random_drone;
    drone->random_drone_selected = source_drone->random_drone_selected;

    // The copy names its own drone and starts with no drones sent against it: the drone list
    // stays with the source's record.
    remove_target_record_from_list(&drone->own_target);
    // The copy's record had to leave its list first, because this assignment overwrites its links.
    // It also brings the source's in_use mark, which is cleared below so that
    // add_target_record_to_list links the copy as a new entry, and only when the source was
    // listed.
    drone->own_target = source_drone->own_target;
    drone->own_target.drone = drone;
    drone->own_target.first_drone_list_record = nullptr;
    drone->own_target.in_use = 0;
    if (source_drone->own_target.in_use)
        add_target_record_to_list(&drone->own_target);
}

// ---- Moving and compacting --------------------------------------------------------------------

static bool is_head_of_member_list(drone_record* drone, drone_record** leader)
{
    // A leader is not named by its members, so the drones of the shared task are searched for the
    // one whose first_member is this record. It works only while the leader is still in the task's
    // list; leader is written only when the answer is true.
    task_record* task = drone->task;
    if (!task)
        return false;
    for (drone_record* d = task->first_drone; d; d = d->next)
        if (d->first_member == drone) {
            *leader = d;
            return true;
        }
    return false;
}

// The new record is already a byte copy, so its own links are right and only the neighbours or the
// list heads still name the old address. A target record can be in two lists at once, one by side
// and category and one by major installation, and both are mended.
static void repoint_target_record(target_record* from, target_record* to)
{
    if (!to->in_use)
        return;
    int32_t side = to->side, category = get_target_record_category(to);
    if (to->previous)
        to->previous->next = to;
    else if (get_first_target_record(side, category) == from)
        set_first_target_record(side, category, to);
    if (to->next)
        to->next->previous = to;
    if (to->mi_previous)
        to->mi_previous->mi_next = to;
    else if (get_first_mi_target_record(to->major_installation) == from)
        set_first_mi_target_record(to->major_installation, to);
    if (to->mi_next)
        to->mi_next->mi_previous = to;
}

static void repoint_map_links(object_3d_instance* from, object_3d_instance* to)
{
    // map_list is the sector's index plus one: 1 stands for mobile_object_map[0], and 0 for an
    // object in no sector. The head of a sector's list is replaced only when it really names the
    // old object.
    if (!to->map_list)
        return;
    if (to->previous)
        to->previous->next = to;
    else if (to->map_list > 0 && to->map_list <= map_sectors * map_sectors &&
             mobile_object_map[to->map_list - 1] == from)
        mobile_object_map[to->map_list - 1] = to;
    if (to->next)
        to->next->previous = to;
}

static void repoint_selection(drone_record*& selection, drone_record* from, drone_record* to)
{
    if (selection == from)
        selection = to;
}

// Relocates a record and rewrites the known addresses that point to it or into it. The source
// record is left unchanged, because the comparisons below need its address and its task link.
// Whatever new structure stores a drone's address, or the address of a field inside one, needs a
// step here too.
void move_drone(drone_record* from, drone_record* to)
{
    std::memcpy(static_cast<void*>(to), from, sizeof(*to));

    // The lists the record is linked in.
    drone_record* leader = nullptr;
    // A record with no predecessor is the head of something: either the task's first drone or the
    // first of a leader's members. The costlier search for a leader comes last.
    if (to->previous)
        to->previous->next = to;
    else if (to->task && to->task->first_drone == from)
        to->task->first_drone = to;
    else if (is_head_of_member_list(from, &leader))
        leader->first_member = to;
    if (to->next)
        to->next->previous = to;

    // Its route, and the target records its route attacks.
    for (waypoint_record* w = to->first_waypoint; w; w = w->next) {
        w->drone = to;
        // A target keeps a list of the drones sent against it, so each entry that names the old
        // address is changed through the waypoints that attack that target.
        if (w->target)
            for (drone_list_record* e = get_first_drone_list_record(w->target); e; e = get_next_drone_list_record(e))
                if (get_drone_list_drone_address(e) == from)
                    set_drone_list_drone_address(e, to);
    }

    // Its own target record.
    to->own_target.drone = to;
    repoint_target_record(&from->own_target, &to->own_target);

    // What points into the record: its 3D object's viewpoint, owner and map links, its own
    // handle, and the waypoints, drones and humans that name it.
    to->object.world = &to->position;
    to->object.owner = to;
    repoint_map_links(&from->object, &to->object);
    if (to->own_handle.object == &from->object)
        to->own_handle.object = &to->object;
    // Other drones' waypoints can name this one as their carrier or their target, so the whole
    // waypoint pool is scanned and not just the drone's own route.
    for (int32_t i = 0; i < last_waypoint; i++) {
        waypoint_record& w = waypoint_data[i];
        if (!w.in_use)
            continue;
        if (w.carrier == from)
            w.carrier = to;
        if (w.target == &from->own_target)
            w.target = &to->own_target;
    }
    // The new record already carries the in_use mark from the copy, so it is scanned as well and
    // references a drone holds to itself are mended. Only the old record is skipped.
    for (int32_t i = 0; i < last_drone_cntr; i++) {
        drone_record& d = drone_data[i];
        if (!d.in_use || &d == from)
            continue;
        if (d.target == &from->own_handle)
            d.target = &to->own_handle;
        for (drone_record*& listener : d.notify_list)
            if (listener == from)
                listener = to;
        if (human_record* human = get_human_record(&d)) {
            if (human->vehicle == from)
                human->vehicle = to;
            if (human->leader == from)
                human->leader = to;
        }
    }
    if (drone_camera_subject == &from->object)
        drone_camera_subject = &to->object;
    repoint_selection(user_drone, from, to);
    repoint_selection(current_drone, from, to);
    repoint_selection(debug_drone, from, to);
    repoint_selection(camera_drone, from, to);
    repoint_selection(last_drone, from, to);
}

void tidy_drone_records()
{
    // The counter is assigned after compact_pool returns, so during the moves it still has its old
    // value and the scan in move_drone covers the records not yet moved. Drone pointers a caller
    // saved before this call may name a moved record afterwards.
    last_drone_cntr = compact_pool(drone_data, last_drone_cntr, move_drone);
}

// Walks the pool instead of the task lists, so formation members are met as ordinary records and
// no drone list is unlinked step by step. With the counter back at 0, allocation starts again from
// the first record.
void quick_and_dirty_destruction_of_all_drones()
{
    // The records go at once; what they hold on the heap and in the map goes with them.
    for (int32_t i = 0; i < last_drone_cntr; i++) {
        drone_record& d = drone_data[i];
        if (!d.in_use)
            continue;
        unlink_from_map(&d);
        free_human_data(&d);
        destruct_3d_object(&d.object);
        free_drone(&d);
    }
    last_drone_cntr = 0;
    quick_yield();
}

int32_t count_drones_used(int32_t* pool_size)
{
    if (pool_size)
        *pool_size = max_drones;
    int32_t used = 0;
    // Scans the entire pool and counts marks, since last_drone_cntr would also count the holes
    // left by freed drones.
    for (const drone_record& d : drone_data)
        used += d.in_use ? 1 : 0;
    return used;
}

// ---- Shapes -------------------------------------------------------------------------------------

// An entry of a sub-object list that takes the squadron marking of the player's type.
static constexpr int32_t marking_entry = -1;
// Entries a row leaves as they are, and the end of a row's entries.
static constexpr int32_t keep_entry = -2;
// write_row stops at this value, so the entries after it in the shared list keep what they held.
static constexpr int32_t end_entry = -3;

// One row serves up to three shapes, padded with 0. Entry i is written to place i of
// default_sub_object_list; a row that uses all 16 entries, such as the one for shape 606, needs no
// end mark. gear tells whether the shape starts with its landing gear down.
struct sub_object_row {
    int32_t shapes[3];              // 0 ends
    int32_t entries[16];            // keep_entry ends the written part
    bool gear;
};

// A row may exist only for its gear mark: shape 1318 writes no entry at all but still starts with
// its gear down. For shapes with gear these lists double as the gear-down lists, unless
// gear_down_rows has its own.
static const sub_object_row shape_change_rows[] = {
    {{3}, {1217, 1214, 1219, end_entry}, true},
    {{34}, {1422, 1424, end_entry}, true},
    {{99}, {862, end_entry}, false},
    {{222, 990, 1894}, {859, end_entry}, true},
    {{225}, {1228, 1231, 1229, end_entry}, true},
    {{228}, {1194, 1192, 1195, end_entry}, true},
    {{231, 1232}, {keep_entry, keep_entry, 1215, end_entry}, true},
    {{1318}, {end_entry}, true},
    {{234, 1884}, {1199, 1197, 1198, end_entry}, true},
    {{237}, {858, end_entry}, true},
    {{453}, {2065, 2064, 0, 0, marking_entry, end_entry}, true},
    {{606},
     {keep_entry, keep_entry, keep_entry, keep_entry, keep_entry, keep_entry, keep_entry, keep_entry, keep_entry,
      keep_entry, keep_entry, keep_entry, keep_entry, keep_entry, keep_entry, 1034},
     false},
    {{607}, {614, keep_entry, 620, end_entry}, false},
    {{640, 743, 984}, {0, end_entry}, false},
    {{852, 966}, {981, end_entry}, false},
    {{916, 919}, {707, 979, end_entry}, false},
    {{917, 920}, {869, 870, end_entry}, false},
    {{918, 921}, {787, end_entry}, false},
    {{932}, {958, 964, end_entry}, true},
    {{957}, {1880, 1881, 1882, end_entry}, true},
    {{987}, {929, 979, end_entry}, false},
    {{988}, {974, end_entry}, false},
    {{989}, {971, end_entry}, false},
    {{1038, 1085}, {1042, 1044, 1043, end_entry}, true},
    {{1056}, {1061, 1063, 1064, 1062, 1065, end_entry}, true},
    {{1066}, {1069, 1068, 1072, end_entry}, true},
    {{1145}, {1156, 1153, end_entry}, true},
    {{1307, 1661, 1673}, {1786, 1780, end_entry}, false},
    {{1519}, {1719, end_entry}, true},
    {{1524}, {1718, end_entry}, true},
    {{1530, 1887}, {1717, end_entry}, true},
    {{1543}, {1549, 1552, 1549, end_entry}, true},
    {{1558, 1916}, {1572, 1566, 1566, end_entry}, true},
    {{1575}, {1585, 1585, 1581, end_entry}, true},
};

// The gear-down lists where they differ from the shape-change rows.
static const sub_object_row gear_down_rows[] = {
    {{231, 1232}, {0, 0, 1215, end_entry}, true},
    {{1318}, {0, end_entry}, true},
};

// Lists for raised gear. Shape 34, for instance, changes from 1422 and 1424 to 1435 and 1423. The
// row for shape 453 repeats marking_entry in place 4, so the squadron marking is written again at
// the rebuild.
static const sub_object_row gear_up_rows[] = {
    {{3, 225, 228}, {0, 0, 0, end_entry}, true},
    {{234, 957, 1066}, {0, 0, 0, end_entry}, true},
    {{1543, 1558, 1575}, {0, 0, 0, end_entry}, true},
    {{1884, 1916}, {0, 0, 0, end_entry}, true},
    {{34}, {1435, 1423, end_entry}, true},
    {{222, 990, 1894}, {1009, end_entry}, true},
    {{231, 1232}, {0, 0, 1209, end_entry}, true},
    {{237, 1318, 1519}, {0, end_entry}, true},
    {{1524, 1530, 1887}, {0, end_entry}, true},
    {{932}, {944, 947, end_entry}, true},
    {{1038, 1085}, {0, 0, 0, end_entry}, true},
    {{1056}, {0, 0, 0, 0, 0, end_entry}, true},
    {{1145}, {0, 1152, end_entry}, true},
    {{453}, {2063, 0, 0, 0, marking_entry, end_entry}, true},
};

template <size_t n>
static const sub_object_row* find_row(const sub_object_row (&rows)[n], int32_t shape)
{
    // The first matching row wins. The test for a non-zero s keeps the padding from matching shape
    // 0.
    for (const sub_object_row& row : rows)
        for (int32_t s : row.shapes)
            if (s && s == shape)
                return &row;
    return nullptr;
}

// The squadron marking of the player's aircraft type: the plain one, or the marking of the
// player's second, third or fourth airfield squadron when the first is another task.
static int32_t squadron_marking(const drone_record* drone)
{
    constexpr int32_t plain_marking = 248;
    constexpr int32_t markings[] = {2072, 2073, 2074};
    // Squadrons are compared by task number. A drone whose task is entry 2 of the player's
    // airfield list gets markings[1], which is 2073; with no first squadron, no task or no match
    // the plain marking is used.
    task_record* first = player_airfield_task_id[0];
    if (!first || !drone->task || first->task_number == drone->task->task_number)
        return plain_marking;
    for (int32_t i = 1; i < 4; i++) {
        task_record* t = player_airfield_task_id[i];
        if (t && t->task_number == drone->task->task_number)
            return markings[i - 1];
    }
    return plain_marking;
}

// Changes only the shared list; nothing shows on the drone until rebuild_object constructs from
// it. Zero is an ordinary value here and is written, unlike keep_entry, which is skipped.
static void write_row(const sub_object_row& row, const drone_record* drone)
{
    for (int32_t i = 0; i < 16 && row.entries[i] != end_entry; i++) {
        int32_t e = row.entries[i];
        if (e != keep_entry)
            default_sub_object_list[i] = e == marking_entry ? squadron_marking(drone) : e;
    }
}

// Rebuilds in place: the object keeps its address inside the drone record, so a camera subject or
// map link that points to it still does.
static void rebuild_object(drone_record* drone, int32_t shape)
{
    destruct_3d_object(&drone->object);
    construct_3d_object(shape, &drone->object, &drone->position, default_sub_object_list);
}

static void apply_colour(drone_record* drone)
{
    drone->object.flags &= ~instance_alternative_colour;
    // A drone without a task counts as side 0. The shape is read from the object, so this has to
    // run after the rebuild to judge the new shape.
    int32_t side = drone->task ? drone->task->side : 0;
    if (get_drone_colour_scheme(drone->object.shape, side))
        drone->object.flags |= instance_alternative_colour;
}

// Gives the drone a new shape and everything that follows from it. The sub-object list must be
// written before the object is built, while human, gun and stretcher data, colour, class and
// weapons are set up on the finished object.
void set_drone_object_number(drone_record* drone, int32_t object)
{
    if (const sub_object_row* row = find_row(shape_change_rows, object)) {
        write_row(*row, drone);
        if (row->gear)
            drone->flags |= drone_flag_gear_down;
    }
    // A record of the old shape goes with it; its hidden flash goes back onto the old object.
    free_human_data(drone);
    rebuild_object(drone, object);
    if (is_human_shape(object))
        initialise_human(drone);
    else if (object == 852 || object == 966)
        initialise_dshk(drone);
    else if (object == 1013)
        initialise_stretcher(drone);
    apply_colour(drone);
    // Replaces the class 2 that setup_drone gives to each new drone.
    set_drone_object_class(drone, object);
    initialise_drone_specific_weapons(drone);
}

void set_drone_object_class(drone_record* drone, int32_t object)
{
    drone->drone_class = get_drone_header_class(object);
    // A human shape walks as a human even when its header gives no class.
    if (drone->drone_class == 0 && is_human_shape(object))
        drone->drone_class = human_class;
}

// Decides from height and speed whether the gear should be up and rebuilds the object when that
// differs from the present state. Raising takes only one limit to be exceeded; lowering needs both
// to be respected. At 100 ft z is 25600, above 23040, so the gear goes up even at low speed.
void operate_drone_landing_gear(drone_record* drone)
{
    // Speeds are in 1/432 knot, so 180 * 432 = 77760; heights are in 1/256 ft, so 90 * 256 =
    // 23040.
    constexpr int32_t aircraft_gear_speed = 77760;     // 180 knots
    constexpr int32_t other_gear_speed = 25920;        // 60 knots
    constexpr int32_t carrier_gear_height = 40960;     // 160 ft
    constexpr int32_t gear_height = 23040;             // 90 ft
    int32_t speed_limit = drone->drone_class == 2 ? aircraft_gear_speed : other_gear_speed;
    int32_t height_limit = gear_height;
    waypoint_record* w = drone->current_waypoint;
    // On the way to a carrier the higher limit applies, so the gear is already down at 160 ft. The
    // test relies on the waypoint types from carrier landing to pre-approach being consecutive.
    if (w && w->type >= waypoint_carrier_landing && w->type <= waypoint_carrier_pre_approach)
        height_limit = carrier_gear_height;
    bool raise = drone->position.z > height_limit || drone->speed > speed_limit;
    // raise and down are equal only when a change is due: raise wanted with the gear down, or
    // lowering wanted with the gear up. The other two cases return before the costly rebuild.
    bool down = (drone->flags & drone_flag_gear_down) != 0;
    if (raise != down)
        return;

    int32_t shape = drone->object.shape;
    const sub_object_row* row = nullptr;
    if (raise) {
        row = find_row(gear_up_rows, shape);
    } else {
        // A special gear-down list takes precedence; otherwise the shape's normal list is used,
        // provided that row has gear.
        row = find_row(gear_down_rows, shape);
        if (!row) {
            row = find_row(shape_change_rows, shape);
            if (row && !row->gear)
                row = nullptr;
        }
    }
    if (row) {
        write_row(*row, drone);
        rebuild_object(drone, shape);
        apply_colour(drone);
    }
    // Flipping is enough because the early return has left only real changes. The flag also flips
    // for shapes without a row, so the test does not repeat on each call.
    drone->flags ^= drone_flag_gear_down;
    if (raise && shape == player_type_shape && user_drone && drone->task == user_drone->task)
        play_random_radio_sample(get_wingman_id_sample(drone), 60, 0, 0);
}

// ---- Formations ---------------------------------------------------------------------------------

void set_drone_formation_type(drone_record* drone, int32_t formation)
{
    // The number is stored even when it names no formation; in that case the old members are still
    // removed and the drone is left on its own, with its shape unchanged.
    drone->formation_type = static_cast<uint16_t>(formation);
    destroy_formation_members(drone);
    if (formation <= 0 || formation >= formation_numbers || !formations[formation])
        return;
    const formation_record& f = *formations[formation];
    // Entry 0 of the formation is the drone itself, so a formation of four creates three members.
    // No more than 16 entries are used.
    int32_t count = f.count > 16 ? 16 : f.count;
    for (int32_t k = 0; k < count; k++) {
        if (k == 0) {
            set_drone_object_number(drone, f.members[0].shape);
            continue;
        }
        drone_record* member = create_simple_drone(drone);
        set_drone_object_number(member, f.members[k].shape);
        // Human members are tied to the leader and lose their own leader flag, so that one human
        // leads the group.
        if (human_record* human = get_human_record(member)) {
            human->leader = drone;
            human->flags &= ~human_flag_leader;
        }
    }
}

// Adds a member at the head of the leader's list, so the list runs from the newest member to the
// oldest.
drone_record* create_simple_drone(drone_record* leader)
{
    drone_record* member = allocate_drone();
    zero_drone(member);
    member->task = leader->task;
    drone_record* head = leader->first_member;
    // Members of leader 0 are numbered from 101, those of leader 2 from 301 (2 * 100 + 101). The
    // head always has the number given last, so the next is one more than the head's.
    member->number_in_task = head ? head->number_in_task + 1 : leader->number_in_task * 100 + 101;
    member->next = head;
    if (head)
        head->previous = member;
    leader->first_member = member;
    setup_drone(member);
    // Side and position come from the leader and are written after setup_drone, which clears the
    // position and builds a new object.
    member->object.flags = (member->object.flags & ~instance_side_mask) | (leader->object.flags & instance_side_mask);
    member->position.x = leader->position.x;
    member->position.y = leader->position.y;
    member->position.z = leader->position.z;
    return member;
}

// Unlinks a member from its leader's list (the leader may already be out of its task's list)
// and frees it.
static void destroy_member_of(drone_record* leader, drone_record* member)
{
    // A null leader is accepted: destroy_simple_drone passes one for a member that is not the
    // head, as first_member does not name it.
    if (leader && leader->first_member == member)
        leader->first_member = member->next;
    if (member->previous)
        member->previous->next = member->next;
    if (member->next)
        member->next->previous = member->previous;
    unlink_from_map(member);
    free_human_data(member);
    destruct_3d_object(&member->object);
    forget_drone(member);
    free_drone(member);
}

void destroy_simple_drone(drone_record* member)
{
    drone_record* leader = nullptr;
    // Only the head of a member list is named by its leader, so the search is skipped when there
    // is a previous member.
    if (!member->previous)
        is_head_of_member_list(member, &leader);
    destroy_member_of(leader, member);
}

void set_simple_drone_object_number(drone_record*, int32_t)
{
    debug_log_fatal_long("Simple Drone Object Number Change", source, 1010);
}

// ---- Iteration and selection --------------------------------------------------------------------

drone_record* get_next_drone(drone_record* drone) { return drone ? drone->next : nullptr; }
// Last here means the one before this drone, not the end of the list.
drone_record* get_last_drone(drone_record* drone) { return drone ? drone->previous : nullptr; }
drone_record* get_next_simple_drone(drone_record* member) { return member ? member->next : nullptr; }
drone_record* get_previous_simple_drone(drone_record* member) { return member ? member->previous : nullptr; }

void set_current_drone(drone_record* drone)
{
    current_drone = drone;
    if (!drone)
        return;
    set_current_task(drone->task);
    // The current waypoint follows only if one is selected and belongs to another drone. With none
    // selected it stays that way, and a drone without a route passes null on.
    if (current_waypoint && current_waypoint->drone != drone)
        set_current_waypoint(drone->first_waypoint);
}

drone_record* get_current_drone()
{
    return current_drone;
}

// Moves the drone to the head of its task's list. Only the links change; number_in_task stays as
// it was. The drone must be in the task's own list, not in a leader's member list.
void set_drone_first_in_task(drone_record* drone)
{
    task_record* task = drone->task;
    if (!task || task->first_drone == drone)
        return;
    if (drone->previous)
        drone->previous->next = drone->next;
    if (drone->next)
        drone->next->previous = drone->previous;
    drone->previous = nullptr;
    drone->next = task->first_drone;
    if (task->first_drone)
        task->first_drone->previous = drone;
    task->first_drone = drone;
}

void reorder_drone_id_numbers()
{
    // Numbers start at 1, which leaves 0 free to mean no carrier. Two tasks with two and three
    // drones get 1-2 and 3-5; formation members get none.
    int32_t id = 1;
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            d->id_number = id++;
    // A second pass is needed because a carrier may stand in a later task than the aircraft that
    // names it, and its number must be final before it is copied.
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                if (!is_carrier_waypoint_type(w->type))
                    continue;
                drone_record* c = w->carrier;
                // Only another drone of side 1 is accepted as a carrier; a waypoint that names the
                // drone itself gets 0.
                bool allied = c && c != d && c->task && c->task->side == 1;
                w->carrier_id = allied ? c->id_number : 0;
            }
}

// Numbers from the tail back to the given member, matching lists that grow at the head. Given the
// head of a four-member list, the tail gets 1, the head gets 4, and 4 is returned. Members before
// the given one are left alone.
int32_t renumber_drones(drone_record* member)
{
    if (!member)
        return 0;
    drone_record* tail = member;
    while (tail->next)
        tail = tail->next;
    int32_t n = 1;
    for (drone_record* d = tail;; d = d->previous) {
        d->number_in_task = n++;
        if (d == member || !d->previous)
            break;
    }
    return member->number_in_task;
}

// ---- Camera cycling -----------------------------------------------------------------------------

static bool is_formation_member(drone_record* drone)
{
    // Leaders and members use the same link fields, so the head of the list tells them apart: only
    // a leader's list starts at the task's first_drone. A drone without a task counts as a member.
    drone_record* head = drone;
    while (head->previous)
        head = head->previous;
    return !drone->task || drone->task->first_drone != head;
}

static drone_record* first_drone_from_task(task_record* t)
{
    // Skips empty tasks and wraps from the last task to the first. The guard ends the search with
    // null when no planned task has a drone.
    for (int32_t guard = 0; guard <= number_of_tasks + 1 && first_planned_task; guard++) {
        t = t ? t : first_planned_task;
        if (t->first_drone)
            return t->first_drone;
        t = t->next;
    }
    return nullptr;
}

static drone_record* next_leader(drone_record* leader)
{
    if (leader->next)
        return leader->next;
    return first_drone_from_task(leader->task ? leader->task->next : nullptr);
}

// Order of the walk: a leader, its members from the head, then the next leader, wrapping after the
// last task. With leader A holding a2 and a1, followed by leader B, the steps are A, a2, a1, B and
// then A again.
static drone_record* walk_forward(drone_record* d)
{
    if (!is_formation_member(d)) {
        if (d->first_member) {
            last_drone = d;
            return d->first_member;
        }
        return next_leader(d);
    }
    if (d->next)
        return d->next;
    return last_drone ? next_leader(last_drone) : first_drone_from_task(nullptr);
}

static drone_record* final_drone_of(task_record* t)
{
    drone_record* d = t ? t->first_drone : nullptr;
    while (d && d->next)
        d = d->next;
    return d;
}

// Entering a formation backwards starts at its last member. The leader is remembered in last_drone
// so that walk_backward can step from the first member to it.
static drone_record* deepest_of(drone_record* leader)
{
    drone_record* m = leader->first_member;
    if (!m)
        return leader;
    last_drone = leader;
    while (m->next)
        m = m->next;
    return m;
}

// Mirrors next_leader: past the first drone of a task it goes to the last drone of the previous
// task that has any, wrapping from the first task to the final one.
static drone_record* previous_leader(drone_record* leader)
{
    if (leader->previous)
        return deepest_of(leader->previous);
    task_record* t = leader->task ? leader->task->previous : nullptr;
    for (int32_t guard = 0; guard <= number_of_tasks + 1 && first_planned_task; guard++) {
        if (!t)
            t = get_final_task(first_planned_task);
        if (drone_record* d = final_drone_of(t))
            return deepest_of(d);
        t = t->previous;
    }
    return nullptr;
}

// The reverse of walk_forward: from B the steps are a1, a2, A. If no leader was remembered, a
// first member returns itself.
static drone_record* walk_backward(drone_record* d)
{
    if (!is_formation_member(d))
        return previous_leader(d);
    if (d->previous)
        return d->previous;
    return last_drone ? last_drone : d;
}

static bool camera_accepts(const drone_record* d)
{
    // The user's own drone passes before the other tests, so the camera can always come back to
    // it.
    if (d == user_drone)
        return true;
    if (d->drone_class == 4 || d->drone_class == 6 || d->drone_class == 8)
        return false;
    if (d->object.flags & instance_destroyed)
        return false;
    // A drone whose start time still lies ahead has not entered the game yet.
    if (game_clock_time < d->start_time)
        return false;
    return (d->object.flags & instance_drawable) != 0;
}

// Steps to another drone only when view mode 2 is already on. From other modes it shows the drone
// the camera last had, or the user's own if there is none.
static int32_t cycle_drone_view(int32_t view, drone_record* (*step)(drone_record*))
{
    if (!game_loop_active)
        return 1;
    if (!user_drone)
        return 0;
    drone_record* chosen = camera_drone ? camera_drone : user_drone;
    if (view_mode == 2) {
        if (!camera_drone)
            last_drone = user_drone;
        drone_record* start = chosen;
        drone_record* d = start;
        // Every record is visited at most once before the walk comes back round.
        for (int32_t n = 0; n <= last_drone_cntr; n++) {
            d = step(d);
            // Back at the start, or with nowhere to go, no other drone was accepted and the camera
            // stays where it was.
            if (!d || d == start) {
                d = start;
                break;
            }
            if (camera_accepts(d))
                break;
        }
        chosen = d;
        // debug_drone follows only to drones that have a route and a current waypoint.
        if (chosen->first_waypoint && chosen->current_waypoint)
            debug_drone = chosen;
    }
    camera_drone = chosen;
    set_drone_camera_subject(&chosen->object);
    set_drone_view_mode(view);
    return 1;
}

int32_t set_next_drone_view(int32_t view)
{
    note_call("set_next_drone_view");
    return cycle_drone_view(view, walk_forward);
}

int32_t set_last_drone_view(int32_t view)
{
    note_call("set_last_drone_view");
    return cycle_drone_view(view, walk_backward);
}

// ---- Flags --------------------------------------------------------------------------------------

static void set_formation_flag(drone_record* drone, uint32_t flag, bool on)
{
    // From the leader the loop goes to first_member and only then along next. Following the
    // leader's own next would spread the flag to the other drones of the task. Called with a
    // member, it changes just that one.
    for (drone_record* d = drone; d; d = d == drone ? drone->first_member : d->next) {
        if (on)
            d->flags |= flag;
        else
            d->flags &= ~flag;
    }
}

void set_drone_kill_failure(drone_record* drone) { set_formation_flag(drone, drone_flag_kill_failure, true); }
void set_drone_kill_success(drone_record* drone) { set_formation_flag(drone, drone_flag_kill_success, true); }
void set_drone_kill_outstanding(drone_record* drone) { set_formation_flag(drone, drone_flag_kill_outstanding, true); }

void set_auto_outstanding(task_record* task, int32_t value)
{
    for (drone_record* d = task->first_drone; d; d = d->next)
        if (!(d->flags & (drone_flag_kill_failure | drone_flag_kill_success)))
            set_formation_flag(d, drone_flag_kill_outstanding, value != 0);
}

void set_drone_laser_designated(drone_record* drone, int32_t on)
{
    set_formation_flag(drone, drone_flag_laser_designated, on != 0);
}

void set_drone_explode_on_load(drone_record* drone, int32_t on)
{
    if (on)
        drone->flags |= drone_flag_explode_on_load;
    else
        drone->flags &= ~drone_flag_explode_on_load;
}

void set_drone_not_allowed_to_fire(drone_record* drone, int32_t on)
{
    if (!on) {
        drone->flags &= ~drone_flag_not_allowed_to_fire;
        return;
    }
    // The ban also drops the weapon already chosen, with 255 standing for no slot. Lifting the ban
    // clears only the flag and does not bring the weapon back.
    drone->flags |= drone_flag_not_allowed_to_fire;
    drone->current_weapon_type = 0;
    drone->current_weapon_slot = 255;
    drone->flags &= ~(drone_flag_armed | drone_flag_one_weapon);
}

int32_t get_drone_kill_failure(const drone_record* drone) { return (drone->flags & drone_flag_kill_failure) != 0; }
int32_t get_drone_kill_success(const drone_record* drone) { return (drone->flags & drone_flag_kill_success) != 0; }
int32_t get_drone_kill_outstanding(const drone_record* drone)
{
    return (drone->flags & drone_flag_kill_outstanding) != 0;
}

// ---- Attention, speed, random numbers -----------------------------------------------------------

int32_t get_effective_task_type(const drone_record* drone)
{
    // A type of 0 means the drone has none of its own, so a drone cannot override its task with
    // type 0.
    if (drone->drone_task_type)
        return drone->drone_task_type;
    return drone->task ? drone->task->task_type : 0;
}

// Sets the level from a fixed range for the task type, in 1/256 ft. An unknown type is logged and
// the old level stays.
void initialise_drone_attention_level(drone_record* drone)
{
    int32_t type = get_effective_task_type(drone);
    if (type > 25 || type < 0) {
        debug_log_fatal_long("Can't set attention level for unknown task type ( type num was %d  dr = %d )", source,
                             1400, type, drone->number_in_task);
        return;
    }
    int32_t level;
    switch (type) {
    case 0: case 10: case 11: case 16: case 20: case 22:
        level = 0;
        break;
    case 3: case 19: case 23:
        level = 9461760;            // 36,960 ft
        break;
    case 6: case 15:
        level = 13516800;           // 52,800 ft
        break;
    default:
        level = 5406720;            // 21,120 ft
        break;
    }
    // For side 2 the range is scaled by a percentage: at 80, 5406720 becomes 4325376. The product
    // is formed in 64 bits because the largest level, 13516800, would overflow 32 bits from 159
    // percent on.
    if (drone->task && drone->task->side == 2)
        level = static_cast<int32_t>(static_cast<int64_t>(level) * get_forces_range_modifier() / 100);
    drone->attention_level = level;
}

// Both branches give 1/432 knot: an airspeed of 300 knots returns 129600.
int32_t get_drone_speed(const drone_record* drone)
{
    // The player's aircraft flies by the flight model, which keeps its speed in knots.
    if (drone == user_drone)
        return model_airspeed * 432;
    return drone->speed;
}

// Each drone has its own sequence. The result is the old seed negated, so a newly cleared drone
// first returns 0 and later results are zero or negative. The shared random_number_seed is
// overwritten as a side effect.
int32_t get_drone_random(drone_record* drone)
{
    uint32_t s = static_cast<uint32_t>(drone->random_seed);
    random_number_seed = s;
    uint32_t first = lcg_step(&random_number_seed);
    uint32_t second = lcg_step(&random_number_seed);
    // Joins 15 bits from each step: 0x12345678 and 0x9ABCDEF0 give 0x12340000 | 0x1ABC =
    // 0x12341ABC. Bits 15 and 31 stay clear, so the stored seed is never negative.
    drone->random_seed = static_cast<int32_t>((first & 0x7FFF0000u) | ((second >> 16) & 0x7FFFu));
    return static_cast<int32_t>(0u - s);
}

void reset_drone_landing_co_ords(drone_record* drone)
{
    // An x of 0 means that no landing point was stored. Otherwise the first fixed waypoint with a
    // non-zero z takes the stored x and y, and its z is left alone.
    if (!drone->landing[0])
        return;
    for (waypoint_record* w = drone->first_waypoint; w; w = w->next)
        if (get_fixed_waypoint(w) && w->z) {
            set_waypoint_x(w, drone->landing[0]);
            set_waypoint_y(w, drone->landing[1]);
            return;
        }
}

int32_t has_drone_aquired_user(target_handle* handle)
{
    if (!handle || !user_drone)
        return 0;
    if (handle->type == target_kind_mobile_object) {
        auto* object = static_cast<object_3d_instance*>(handle->object);
        auto* d = object ? static_cast<drone_record*>(object->owner) : nullptr;
        // Targets are held by address, so comparing with the user's own handle is enough;
        // move_drone keeps these addresses up to date.
        return d && d->target == &user_drone->own_handle;
    }
    // The air-defence site lists of the sectors come with the war model.
    if (handle->type == target_kind_ground_object)
        return 0;
    debug_log_fatal_long("unknown target instance type", source, 1600);
    return 0;
}

// ---- Accessors ----------------------------------------------------------------------------------

void set_drone_position(drone_record* drone, int32_t x, int32_t y, int32_t z)
{
    drone->position.x = x;
    drone->position.y = y;
    drone->position.z = z;
}
void set_drone_position_x(drone_record* drone, int32_t x) { drone->position.x = x; }
void set_drone_position_y(drone_record* drone, int32_t y) { drone->position.y = y; }
void set_drone_position_z(drone_record* drone, int32_t z) { drone->position.z = z; }
void set_drone_attitude(drone_record* drone, uint32_t h, uint32_t p, uint32_t r)
{
    drone->heading = h;
    drone->pitch = p;
    drone->roll = r;
}
void set_drone_heading(drone_record* drone, uint32_t h) { drone->heading = h; }
void set_drone_pitch(drone_record* drone, uint32_t p) { drone->pitch = p; }
void set_drone_roll(drone_record* drone, uint32_t r) { drone->roll = r; }
void set_drone_speed(drone_record* drone, int32_t speed) { drone->speed = speed; }
void set_drone_attention_level(drone_record* drone, int32_t level) { drone->attention_level = level; }
void set_drone_time_till_waypoint(drone_record* drone, int32_t ticks) { drone->time_till_waypoint = ticks; }
void set_drone_start_waypoint(drone_record* drone, int32_t n) { drone->start_waypoint = static_cast<uint16_t>(n); }
int32_t get_drone_start_waypoint(const drone_record* drone) { return drone->start_waypoint; }
void set_drone_start_time(drone_record* drone, int32_t tick) { drone->start_time = tick; }
int32_t get_drone_start_time(const drone_record* drone) { return drone->start_time; }
int32_t get_drone_object_number(const drone_record* drone) { return drone->object.shape; }
void set_drone_id_number(drone_record* drone, int32_t id) { drone->id_number = id; }
void set_drone_cargo_type(drone_record* drone, int32_t type) { drone->cargo_type = type; }
int32_t get_drone_cargo_type(const drone_record* drone) { return drone->cargo_type; }
// The shape must be set before this call: the flag depends on the class, and a new drone has class
// 2 until its shape gives another. Type 0 does not clear a flag set earlier.
void set_drone_onboard(drone_record* drone, int32_t type)
{
    drone->onboard_type = type;
    if (type && drone->drone_class != human_class)
        drone->flags |= drone_flag_not_placed;
}
int32_t get_drone_onboard_type(const drone_record* drone) { return drone->onboard_type; }
void set_drone_notify(drone_record* drone, int32_t type) { drone->notify_type = type; }
void set_drone_cloaking(drone_record* drone, int32_t time, int32_t x, int32_t y, int32_t z)
{
    drone->cloaking[0] = time;
    drone->cloaking[1] = x;
    drone->cloaking[2] = y;
    drone->cloaking[3] = z;
}
// Returns the time word stored by set_drone_cloaking.
int32_t get_cloaking_mission(const drone_record* drone) { return drone->cloaking[0]; }
int32_t get_cloaking_x(const drone_record* drone) { return drone->cloaking[1]; }
int32_t get_cloaking_y(const drone_record* drone) { return drone->cloaking[2]; }
int32_t get_cloaking_z(const drone_record* drone) { return drone->cloaking[3]; }
void set_drone_destroyed_status(drone_record* drone, int32_t status) { drone->destroyed_status = status; }
int32_t get_drone_destroyed_status(const drone_record* drone) { return drone->destroyed_status; }
void set_drone_escort_number(drone_record* drone, int32_t n) { drone->escort_number = n; }
int32_t get_drone_escort_number(const drone_record* drone) { return drone->escort_number; }
// Writes only x and y; the third word, read by get_landing_z, keeps its value.
void set_landing_co_ords(drone_record* drone, int32_t x, int32_t y)
{
    drone->landing[0] = x;
    drone->landing[1] = y;
}
int32_t get_landing_x(const drone_record* drone) { return drone->landing[0]; }
int32_t get_landing_y(const drone_record* drone) { return drone->landing[1]; }
int32_t get_landing_z(const drone_record* drone) { return drone->landing[2]; }
void set_command_drone_id_number(drone_record* drone, int32_t id) { drone->command_drone_id_number = id; }
int32_t get_command_drone_id_number(const drone_record* drone) { return drone->command_drone_id_number; }
// Recomputes the attention level at once, so a level set by hand must be set after this call.
void set_drone_task_type(drone_record* drone, int32_t type)
{
    drone->drone_task_type = type;
    initialise_drone_attention_level(drone);
}
int32_t get_drone_task_type(const drone_record* drone) { return drone->drone_task_type; }
// Kept in one byte, so values above 255 wrap: 256 would be stored as 0.
void set_random_drone(drone_record* drone, int32_t percent) { drone->random_drone = static_cast<uint8_t>(percent); }
int32_t get_random_drone(const drone_record* drone) { return drone->random_drone; }
void set_random_drone_selected(drone_record* drone, int32_t selected)
{
    drone->random_drone_selected = static_cast<uint8_t>(selected);
}
int32_t get_random_drone_selected(const drone_record* drone) { return drone->random_drone_selected; }

void set_simple_drone_position(drone_record* member, int32_t x, int32_t y, int32_t z)
{
    set_drone_position(member, x, y, z);
}
void set_simple_drone_x(drone_record* member, int32_t x) { member->position.x = x; }
void set_simple_drone_y(drone_record* member, int32_t y) { member->position.y = y; }
void set_simple_drone_z(drone_record* member, int32_t z) { member->position.z = z; }
void set_simple_drone_dx(drone_record* member, int32_t dx) { member->velocity[0] = dx; }
void set_simple_drone_dy(drone_record* member, int32_t dy) { member->velocity[1] = dy; }
void set_simple_drone_attitude(drone_record* member, uint32_t h, uint32_t p, uint32_t r)
{
    set_drone_attitude(member, h, p, r);
}
void set_simple_drone_heading(drone_record* member, uint32_t h) { member->heading = h; }
void set_simple_drone_pitch(drone_record* member, uint32_t p) { member->pitch = p; }
void set_simple_drone_roll(drone_record* member, uint32_t r) { member->roll = r; }

// Sets a velocity towards the point once; it is not corrected as the member moves. Both axes are
// scaled by the same distance / divisor, which keeps the direction and makes far members move
// faster. Offsets of 300 and 400 at distance 500 with divisor 1000 give 150 and 200. A divisor of
// 0 leaves the velocity unchanged.
void set_simple_drone_seek_position(drone_record* member, int32_t x, int32_t y, int32_t divisor)
{
    if (!divisor)
        return;
    // The products of offset and distance can pass 32 bits, hence the 64-bit values until after
    // the division.
    int64_t dx = static_cast<int64_t>(x) - member->position.x;
    int64_t dy = static_cast<int64_t>(y) - member->position.y;
    int64_t distance = get_3d_range(static_cast<int32_t>(dx), static_cast<int32_t>(dy), 0);
    member->velocity[0] = static_cast<int32_t>(dx * distance / divisor);
    member->velocity[1] = static_cast<int32_t>(dy * distance / divisor);
}

// Adds the velocity once per call without any time scale, so the pace depends on how often it is
// called. The sum is made unsigned because signed overflow is undefined, while unsigned values
// wrap.
void move_simple_drone(drone_record* member)
{
    member->position.x = static_cast<int32_t>(static_cast<uint32_t>(member->position.x) +
                                              static_cast<uint32_t>(member->velocity[0]));
    member->position.y = static_cast<int32_t>(static_cast<uint32_t>(member->position.y) +
                                              static_cast<uint32_t>(member->velocity[1]));
}

} // namespace skarn
