// source/warmodel/warmodel.cpp
#include "source/warmodel/warmodel.h"

#include <cmath>
#include <initializer_list>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/warmodel/battle.h"
#include "source/warmodel/cap.h"
#include "source/warmodel/ewr.h"
#include "source/warmodel/air_defence.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/target_search.h"
#include "source/weapons/weapons.h"
#include "library/system/timer.h"

namespace skarn {

// Keeps the war model's map of where each side's drones and radars are, and steps the fighting on
// it. Placing and removing mobile objects calls the hooks here, which enter drones in per-sector
// lists or take them out, drawing records from a fixed pool and giving blank ones back. The target
// searches read those lists. Each step lets drones find targets and fire, then the ground objects,
// then the battle cells. initialise_war_model has to run before the hooks are of use, and
// deinitialise_war_model gives the records and radar handles back. Random choices share one
// generator, whose state can be read and set.
static const char source_path[] = "\\source\\warmodel\\warmodel";

// A cell points to one pool record per side, or to none while the side has nothing there. Readers
// must therefore expect null.
war_model_cell war_model[war_model_sectors][war_model_sectors];
// Shared by both sides and the whole map, so its size limits how many sector sides can be occupied
// at once.
war_model_sector_side warmodel_sector_pool[war_model_pool_size];
int32_t number_active_warmodel_sectors;
// The index after the record handed out last, where the next search begins. It may equal the
// pool's size, which leaves the first pass of that search empty.
int32_t last_position;
// Sector records in use by each side, and below them the highest number reached since the war
// model was set up.
int32_t allied_war_model_sectors_used, enemy_war_model_sectors_used;
int32_t max_allied_war_model_sectors_used, max_enemy_war_model_sectors_used;

static bool sector_on_map(int32_t x_sector, int32_t y_sector)
{
    return x_sector >= 0 && x_sector < war_model_sectors && y_sector >= 0 && y_sector < war_model_sectors;
}

war_model_sector_side* get_war_model_sector_side(int32_t x_sector, int32_t y_sector, int32_t side)
{
    if (!sector_on_map(x_sector, y_sector))
        return nullptr;
    if (side == 1)
        return war_model[x_sector][y_sector].allied;
    if (side == 2)
        return war_model[x_sector][y_sector].enemy;
    return nullptr;
}

// ---- The pool -----------------------------------------------------------------------------------

void initialise_warmodel_map()
{
    // Pointers and records are wiped, not released one by one, so this suits a fresh start and not
    // the clearing of a running war model.
    for (auto& column : war_model)
        for (war_model_cell& cell : column)
            cell = {};
    number_active_warmodel_sectors = 0;
    last_position = 0;
    for (war_model_sector_side& record : warmodel_sector_pool)
        record = {};
}

war_model_sector_side* get_next_war_model_sector_side()
{
    number_active_warmodel_sectors++;
    if (number_active_warmodel_sectors > war_model_pool_size) {
        debug_log_fatal_long("War model: Out of storage space, need more that %d slots\n"
                             "Increase the size of the war model's sector pool.",
                             source_path, __LINE__, war_model_pool_size);
        return nullptr;
    }
    // The search goes round the pool from the last place: with last_position 10 it tries 10 to the
    // end, then 0 to 9. Starting there passes over the records taken just before, which are likely
    // still in use.
    for (int32_t pass = 0; pass < 2; pass++) {
        const int32_t from = pass == 0 ? last_position : 0;
        const int32_t to = pass == 0 ? war_model_pool_size : last_position;
        for (int32_t i = from; i < to; i++) {
            if (warmodel_sector_pool[i].in_use)
                continue;
            warmodel_sector_pool[i].in_use = 1;
            last_position = i + 1;
            return &warmodel_sector_pool[i];
        }
    }
    debug_log_fatal_long("War model: Couldn't find space in map for data", source_path, __LINE__);
    return nullptr;
}

// Wipes the record but cannot clear the cell that points to it, nor lower the side's used count;
// the caller has to see to the cell, or it would point to a record that the pool may hand out
// again.
void release_war_model_sector_side(war_model_sector_side* record, int32_t x_sector, int32_t y_sector)
{
    if (!sector_on_map(x_sector, y_sector)) {
        debug_log_fatal_long("War model: Trying to release sector data that's outside the map", source_path,
                             __LINE__);
        return;
    }
    // Null is accepted, which lets the release at the flight's end call this for both sides of
    // every cell.
    if (!record)
        return;
    // The owner's handle is given back only from the sector in which the owner stands. A record of
    // another sector that names the same owner leaves it alone.
    if (record->ewr_owner && record->ewr_owner->type != target_kind_none) {
        int32_t at[3];
        get_target_position(record->ewr_owner, at);
        if ((at[0] >> 22) == x_sector && (at[1] >> 22) == y_sector)
            release_target_sanely(record->ewr_owner);
    }
    // The count falls together with the wipe below, which clears in_use and so makes the record
    // free again.
    number_active_warmodel_sectors--;
    *record = {};
}

// Decides whether a record may go back to the pool. A sector without drones stays in use while it
// has an ewr_owner, since its radar floors would be lost with it.
bool war_model_sector_side_is_blank(const war_model_sector_side* record)
{
    return !record->ewr_owner && record->air_count == 0 && record->ground_count == 0;
}

// Gives the cell a record unless it has one, so it can be called before each placement without
// losing lists or radar cover.
static void initialise_side_sector(war_model_sector_side** reference, int32_t* used, int32_t* max_used)
{
    if (*reference)
        return;
    war_model_sector_side* record = get_next_war_model_sector_side();
    record->ewr_owner = nullptr;
    record->air_count = 0;
    record->ground_count = 0;
    // A free record is all zeros, so the floors have to be set to no_radar_cover explicitly.
    for (auto& row : record->radar_floors)
        for (int32_t& floor : row)
            floor = no_radar_cover;
    for (int32_t i = 0; i < war_model_list_size; i++) {
        record->air_list[i] = nullptr;
        record->ground_list[i] = nullptr;
    }
    *reference = record;
    (*used)++;
    // Only a rise can set a new maximum, so the test is made here and not on release.
    if (*used > *max_used)
        *max_used = *used;
}

// Indexes the map directly: the sector must be on it, as place_drone_in_war_model_sector checks
// beforehand.
void initialise_war_model_allied_sector(int32_t x_sector, int32_t y_sector)
{
    initialise_side_sector(&war_model[x_sector][y_sector].allied, &allied_war_model_sectors_used,
                           &max_allied_war_model_sectors_used);
}

void initialise_war_model_enemy_sector(int32_t x_sector, int32_t y_sector)
{
    initialise_side_sector(&war_model[x_sector][y_sector].enemy, &enemy_war_model_sectors_used,
                           &max_enemy_war_model_sectors_used);
}

void initialise_war_model_sector(int32_t x_sector, int32_t y_sector)
{
    initialise_war_model_allied_sector(x_sector, y_sector);
    initialise_war_model_enemy_sector(x_sector, y_sector);
}

// ---- Set-up -------------------------------------------------------------------------------------

// The handles designated for the ground radars at set-up: the shared pool outlives the flight, so
// the war model gives them back when it is released.
static target_handle* ground_radar_handles[target_slots];
static int32_t ground_radar_handle_count;

static void release_ground_radar_handles()
{
    // The count is reset afterwards, so a second call releases nothing.
    for (int32_t i = 0; i < ground_radar_handle_count; i++)
        release_target_sanely(ground_radar_handles[i]);
    ground_radar_handle_count = 0;
}

static void insert_sector_radars(ground_object_list list, int32_t x_sector, int32_t y_sector)
{
    for (int32_t i = 0; i < list.count; i++) {
        const ground_object_entry* entry = &list.entries[i];
        // Scenery that is no radar takes no handle, which spares the shared pool.
        if (!object_is_radar(ground_object_shape(entry)))
            continue;
        const vec3d at = ground_object_position(entry, x_sector, y_sector);
        // The height is that of the terrain under the radar; the object's own z is not used.
        const int32_t position[3] = {at.x, at.y, get_terrain_elevation(at.x, at.y)};
        target_handle* handle = designate_ground_target(const_cast<ground_object_entry*>(entry), position);
        if (ground_radar_handle_count < target_slots)
            ground_radar_handles[ground_radar_handle_count++] = handle;
        insert_radar_in_war_model(x_sector, y_sector, handle);
    }
}

// The order matters: the map is blank before radars go in, and the last flight's radar handles are
// returned before new ones are designated from the same pool.
void initialise_war_model()
{
    note_call("initialise_war_model");
    allied_war_model_sectors_used = 0;
    enemy_war_model_sectors_used = 0;
    max_allied_war_model_sectors_used = 0;
    max_enemy_war_model_sectors_used = 0;
    // A fixed start makes the sequence of draws the same in each flight until a seed is set.
    war_model_random_number = 1;
    // Type 3: a signed 32-bit value; the monitor shows nothing in this system.
    add_monitor("War: allied sectors used......", 3, 0);
    add_monitor("War: enemy sectors used.......", 3, 0);
    add_monitor("War: max allied sectors used..", 3, 0);
    add_monitor("War: max enemy sectors used...", 3, 0);
    initialise_warmodel_map();
    release_ground_radar_handles();     // a flight left without its release
    for (int32_t x = 0; x < war_model_sectors; x++)
        for (int32_t y = 0; y < war_model_sectors; y++) {
            insert_sector_radars(get_static_sector_list(x, y), x, y);
            insert_sector_radars(get_dynamic_sector_list(x, y), x, y);
        }
    // Radars that are drones are entered at their first waypoint, not at their present position;
    // one without a waypoint is passed over. Only the chain from first_drone is walked, not the
    // members of formations.
    for (task_record* task = get_first_task(); task; task = get_next_task(task))
        for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
            if (!object_is_radar(d->object.shape) || !d->first_waypoint)
                continue;
            insert_radar_in_war_model(d->first_waypoint->x >> 22, d->first_waypoint->y >> 22,
                                      get_drone_as_target(d));
        }
    // From here on the placing and removing of mobile objects keeps the sector lists up to date.
    set_user_place_mobile_object(war_model_place_mobile_object);
    set_user_remove_mobile_object(war_model_remove_mobile_object);
    initialise_CAP_system();
}

void deinitialise_war_model()
{
    note_call("deinitialise_war_model");
    // The records go before the ground radar handles, because releasing a record reads the
    // position of its ewr_owner.
    for (int32_t x = 0; x < war_model_sectors; x++)
        for (int32_t y = 0; y < war_model_sectors; y++) {
            release_war_model_sector_side(war_model[x][y].allied, x, y);
            war_model[x][y].allied = nullptr;
            release_war_model_sector_side(war_model[x][y].enemy, x, y);
            war_model[x][y].enemy = nullptr;
        }
    release_ground_radar_handles();
}

// ---- Placing and removing ------------------------------------------------------------------------

static bool is_air_class(int32_t drone_class)
{
    // Decides which of a record's two lists a drone belongs to. Placing, removing and rescanning
    // must all use the same split, or a drone would be sought in the wrong list.
    return drone_class == 1 || drone_class == 2;
}

static bool is_ground_class(int32_t drone_class)
{
    // Classes 3, 4, 5, 7, 8 and 9; class 6 is on neither list.
    return (drone_class >= 3 && drone_class <= 9) && drone_class != 6;
}

// The side a drone is placed on: none for a neutral drone; enemy only for side value 2, so that
// both bits (3) count as allied.
static int32_t placing_side(const drone_record* drone)
{
    const int32_t side = get_drone_side(drone);
    return side == 0 ? 0 : side == 2 ? 2 : 1;
}

// The side a drone is removed from: a drone with the enemy bit and side value 3 is never removed.
static int32_t removing_side(const drone_record* drone)
{
    const int32_t side = get_drone_side(drone);
    return side == 1 || side == 2 ? side : 0;
}

static drone_record* instance_drone(object_3d_instance* instance)
{
    // The owner pointer is a drone only when bits 6 to 8 of the flags hold 1. Other instances pass
    // through the hooks without effect.
    if (((instance->flags >> 6) & 7u) != 1u)
        return nullptr;
    return static_cast<drone_record*>(instance->owner);
}

void war_model_place_mobile_object(object_3d_instance* instance)
{
    if (drone_record* drone = instance_drone(instance))
        place_drone_in_war_model_sector(drone, instance->world->x >> 22, instance->world->y >> 22);
}

// The sector is worked out from the instance's present position, so the removal has to come before
// the position changes; otherwise the drone would be sought in a sector where it is not listed.
void war_model_remove_mobile_object(object_3d_instance* instance)
{
    if (drone_record* drone = instance_drone(instance))
        remove_drone_from_war_model_sector(drone, instance->world->x >> 22, instance->world->y >> 22);
}

// The count includes drones that found no room. With a full list of 50, another drone raises it to
// 51 and stays unlisted, but the player's drone takes slot 0 so that searches can find it. The
// drone it displaces is still counted.
void insert_air_drone_in_war_model_side(drone_record* drone, war_model_sector_side* record)
{
    if (record->air_count < war_model_list_size)
        record->air_list[record->air_count] = get_drone_as_target(drone);
    else if (drone == user_drone)
        record->air_list[0] = get_drone_as_target(drone);
    record->air_count++;
}

// Past a full list the drone is counted but not listed, and a rescan may list it once a place
// comes free. There is no exception for the player here.
void insert_ground_drone_in_war_model_side(drone_record* drone, war_model_sector_side* record)
{
    if (record->ground_count < war_model_list_size)
        record->ground_list[record->ground_count] = get_drone_as_target(drone);
    record->ground_count++;
}

void place_drone_in_war_model_sector(drone_record* drone, int32_t x_sector, int32_t y_sector)
{
    // A drone that leaves the map is killed, which also keeps the map from being indexed out of
    // range.
    if (!sector_on_map(x_sector, y_sector)) {
        kill_drone(drone);
        return;
    }
    // Task type 20 is kept off the lists, so the searches do not find it. Removal makes the same
    // test, and the two have to agree or the counts would drift.
    if (get_effective_task_type(drone) == 20)
        return;
    const int32_t side = placing_side(drone);
    if (side == 0)
        return;
    // The record is made on demand before it is fetched, since the first drone of a side in a
    // sector finds the cell empty.
    if (side == 1)
        initialise_war_model_allied_sector(x_sector, y_sector);
    else
        initialise_war_model_enemy_sector(x_sector, y_sector);
    war_model_sector_side* record = side == 1 ? war_model[x_sector][y_sector].allied : war_model[x_sector][y_sector].enemy;
    if (is_air_class(drone->drone_class))
        insert_air_drone_in_war_model_side(drone, record);
    else if (is_ground_class(drone->drone_class))
        insert_ground_drone_in_war_model_side(drone, record);
}

static int32_t remove_from_list(drone_record* drone, target_handle** list, uint16_t* count)
{
    // The count is unsigned, so lowering it from 0 would wrap to 65535.
    if (*count == 0) {
        display_drone_debug(drone);
        return 0;
    }
    const int32_t searched = *count < war_model_list_size ? *count : war_model_list_size;
    const target_handle* handle = get_drone_as_target(drone);
    int32_t found = 0;
    // The last filled entry moves into the gap, so the filled part stays without holes but changes
    // order. With a count of 53, 50 entries are searched; a find at 7 puts entry 49 there, clears
    // slot 49 and leaves a count of 52. A drone that was counted but unlisted lowers the count all
    // the same and returns 0.
    for (int32_t i = 0; i < searched; i++) {
        if (list[i] != handle)
            continue;
        list[i] = list[searched - 1];
        list[searched - 1] = nullptr;
        found = 1;
        break;
    }
    (*count)--;
    return found;
}

int32_t remove_air_drone_from_war_model_side(drone_record* drone, war_model_sector_side* record)
{
    return remove_from_list(drone, record->air_list, &record->air_count);
}

int32_t remove_ground_drone_from_war_model_side(drone_record* drone, war_model_sector_side* record)
{
    return remove_from_list(drone, record->ground_list, &record->ground_count);
}

// Clears the list and inserts again every drone of the side and the list's classes that the
// mobile-object map holds in the sector.
static void rescan_sector(war_model_sector_side* record, int32_t side, int32_t x_sector, int32_t y_sector, bool air)
{
    // The count is rebuilt from zero by the insertions, so it ends up right even for drones that
    // do not fit the list.
    uint16_t* count = air ? &record->air_count : &record->ground_count;
    target_handle** list = air ? record->air_list : record->ground_list;
    *count = 0;
    for (int32_t i = 0; i < war_model_list_size; i++)
        list[i] = nullptr;
    // Takes whatever the sector's chain still holds, so a drone being removed has to be off that
    // chain by now, or it is listed again.
    for (object_3d_instance* o = mobile_object_map[x_sector * map_sectors + y_sector]; o; o = o->next) {
        if (static_cast<int32_t>((o->flags & instance_side_mask) >> instance_side_shift) != side)
            continue;
        drone_record* d = instance_drone(o);
        if (!d)
            continue;
        if (air && is_air_class(d->drone_class))
            insert_air_drone_in_war_model_side(d, record);
        else if (!air && is_ground_class(d->drone_class))
            insert_ground_drone_in_war_model_side(d, record);
    }
}

void rescan_sector_for_air_drones(war_model_sector_side* record, int32_t side, int32_t x_sector, int32_t y_sector)
{
    rescan_sector(record, side, x_sector, y_sector, true);
}

void rescan_sector_for_ground_drones(war_model_sector_side* record, int32_t side, int32_t x_sector, int32_t y_sector)
{
    rescan_sector(record, side, x_sector, y_sector, false);
}

void remove_drone_from_war_model_sector(drone_record* drone, int32_t x_sector, int32_t y_sector)
{
    // Mirrors the cases in which placing lists nothing, so that no count is lowered for a drone
    // that was never counted.
    if (!sector_on_map(x_sector, y_sector) || get_effective_task_type(drone) == 20 || drone->drone_class == 6)
        return;
    const int32_t side = removing_side(drone);
    if (side == 0)
        return;
    war_model_cell& cell = war_model[x_sector][y_sector];
    // A reference to the cell's own pointer, so that setting record to null below empties the
    // cell.
    war_model_sector_side*& record = side == 2 ? cell.enemy : cell.allied;
    if (!record || drone->drone_class < 1 || drone->drone_class > 9) {
        display_drone_debug(drone);
        return;
    }
    const bool air = is_air_class(drone->drone_class);
    // Read before the removal, which lowers the count.
    const int32_t before = air ? record->air_count : record->ground_count;
    const int32_t found = air ? remove_air_drone_from_war_model_side(drone, record)
                              : remove_ground_drone_from_war_model_side(drone, record);
    // A listed drone that leaves a full list frees a place while others may be counted but
    // unlisted, as with 52 counted and 50 listed, so the list is built again. If the drone was
    // unlisted, the list is still full and needs nothing.
    if (found && before >= war_model_list_size)
        rescan_sector(record, side, x_sector, y_sector, air);
    // The last drone out returns the record to the pool, unless an ewr_owner still needs it.
    if (war_model_sector_side_is_blank(record)) {
        release_war_model_sector_side(record, x_sector, y_sector);
        record = nullptr;
        (side == 2 ? enemy_war_model_sectors_used : allied_war_model_sectors_used)--;
    }
}

// ---- The step -------------------------------------------------------------------------------------

// One cell's step: both sides' strength, new targets now and then, the fire, and the outcome,
// which never depends on another cell.
static void update_battle_cell(battle_cell& cell)
{
    task_record* allied = cell.allied.task;
    task_record* enemy = cell.enemy.task;
    // A ratio of -1 on either side ends the cell's step before any fire or verdict, though both
    // halves have been marked as aligned by then.
    const int32_t ra = battle_formation_survival_ratio(allied, &cell.allied);
    const int32_t re = battle_formation_survival_ratio(enemy, &cell.enemy);
    cell.allied.aligned = 1;
    cell.enemy.aligned = 1;
    if (ra == -1 || re == -1)
        return;
    // Each half drops its targets after its own random wait of 0 to 35999 clock units, so the two
    // sides do not change targets in step.
    for (battle_cell_half* half : {&cell.allied, &cell.enemy})
        if (game_clock_time > half->retarget_time) {
            release_battle_formation_targets(half->task);
            half->retarget_time = game_clock_time + war_model_random() % 36000;
        }
    // Both sides fire before the outcome is judged. The ratios were taken earlier, so losses from
    // this fire count from the next step.
    update_battle_formation_combat_systems(allied);
    update_battle_formation_combat_systems(enemy);
    // While both sides hold, only supply can end the battle. The allied supply is looked at first,
    // so when both have run out the allied side gets 0 and the enemy 1.
    if (ra > battle_beaten_ratio && re > battle_beaten_ratio) {
        const int32_t sa = check_battle_cell_supply_status(allied);
        const int32_t se = check_battle_cell_supply_status(enemy);
        if (!sa) {
            set_battle_formation_end_condition(allied, 0);
            set_battle_formation_end_condition(enemy, 1);
        } else if (!se) {
            set_battle_formation_end_condition(allied, 1);
            set_battle_formation_end_condition(enemy, 0);
        }
        return;
    }
    // The flag remembers the allied result for the enemy's test. With both at or below the beaten
    // ratio each gets 0 and nobody wins; with one beaten the other gets 1.
    bool allied_fighting = true;
    if (ra <= battle_beaten_ratio) {
        set_battle_formation_end_condition(allied, 0);
        allied_fighting = false;
    }
    if (re <= battle_beaten_ratio) {
        set_battle_formation_end_condition(enemy, 0);
        if (allied_fighting)
            set_battle_formation_end_condition(allied, 1);
    } else if (!allied_fighting) {
        set_battle_formation_end_condition(enemy, 1);
    }
}

// Drone combat, the air-defence sites, then the battle cells.
void update_war_model()
{
    update_warring_drones();
    update_warring_ground_objects();
    // Counting starts at 1; cell 0 is not stepped.
    for (int32_t n = 1; n < battle_cell_count; n++)
        if (battle_cells[n].active)
            update_battle_cell(battle_cells[n]);
}

// Running totals of the work done by the searches and the drone loop, which only add to them.
war_model_read_counts war_model_reads;

// The tanks of a battle cell fire through their cell's fire sequence, each shot with its muzzle
// flame; the combat step leaves them to it rather than fire them a second time.
void update_warring_drones()
{
    for (task_record* task = get_first_task(); task; task = get_next_task(task)) {
        if (task->battle_cell)
            continue;
        for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
            war_model_reads.drones++;
            // Passes over the player, drones with a driver, and those not yet started or of task
            // type 20. The whole formation of such a leader is passed over with it.
            if (d == user_drone || d->driver != -1 || !(d->flags & drone_flag_start_speed) ||
                d->start_time > game_clock_time || get_effective_task_type(d) == 20)
                continue;
            // A result of 1 means the drone searched this frame and found nothing. Its members are
            // then not stepped, and in the same way the first member with that result ends the
            // walk through the rest.
            if (update_drone_combat_systems(d) == 1)
                continue;
            for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m)) {
                war_model_reads.drones++;
                if (update_drone_combat_systems(m) == 1)
                    break;
            }
        }
    }
}

static void combat_fatal(drone_record* drone, const char* text, int line)
{
    // The drone's data goes out first, as the fatal message may end the program.
    display_drone_debug(drone);
    debug_log_fatal_long("%s", source_path, line, text);
}

// Free-fall bombing: 0 to go on to the firing rule, 2 when the step is over.
static int32_t bombing_run(drone_record* drone, int32_t task_type)
{
    // Any weapon outside category 6 ends the step, so a bomber on such a task does not reach the
    // firing rule with it.
    const int32_t weapon = get_drone_weapon_type(drone);
    if (weapon <= 0 || weapon >= weapon_name_count || weapons_data[weapon].category != 6)
        return 2;
    int32_t at[3];
    get_target_position(drone->target, at);
    // The differences are 64-bit because squares of map distances do not fit 32 bits. The root
    // function takes the sum as its low and high halves.
    const int64_t dx = int64_t{at[0]} - drone->position.x, dy = int64_t{at[1]} - drone->position.y;
    const uint64_t sum = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    const double d = isqrt64(static_cast<uint32_t>(sum), static_cast<uint32_t>(sum >> 32));
    const int32_t v = get_drone_speed(drone);
    // At no speed the time is made so large that the release window cannot open, which also avoids
    // a division by zero.
    const double t = v == 0 ? 2147483647.0 : d / v;
    double h = drone->position.z / 256.0;
    // Above 600 ft (153600 / 256) task type 14 reckons with 600 ft less: at 1000 ft the fall is
    // worked out for 400 ft.
    if (task_type == 14 && drone->position.z > 153600)
        h -= 600.0;
    // Fall time without drag at g = 32 ft/s2: sqrt(64h) / 32 equals sqrt(h) / 4. From 1600 ft that
    // is 10 seconds.
    const double f = std::sqrt(64.0 * h) * 0.03125;
    // Bombs go when the flight time to the target matches the fall time within 0.1, so for a 10
    // second fall between 9.9 and 10.1. The time must also be shorter than at the last step,
    // meaning the drone is closing in; if not, the target is dropped without a shot.
    if (t - 0.1 < f && f < t + 0.1) {
        if (t < drone->time_to_target) {
            make_drone_fire(drone);
            drone_release_target(drone);
            drone->time_to_target = t;
            return 2;
        }
        drone_release_target(drone);
    }
    // Kept for the next step's test of whether the drone is closing in.
    drone->time_to_target = t;
    return 0;
}

// Returns 0 when nothing was done, 1 when a search found no target, and 2 when the drone had a
// target to deal with. update_warring_drones acts on the 1, so the values must stay distinct.
int32_t update_drone_combat_systems(drone_record* drone)
{
    const int32_t side = get_drone_side(drone);
    if (!(drone->flags & drone_flag_armed) || drone->dead || (side != 1 && side != 2))
        return 0;
    // Status 1 marks a target that is gone. The step ends here, so a new search waits for the
    // drone's turn.
    if (drone->target && get_target_status(drone->target) == 1) {
        drone_release_target(drone);
        return 0;
    }
    // Searches are spread over four frames by the drone's number: number 6 searches when the frame
    // count leaves 2. On the other frames a drone with a target may still fire.
    const uint32_t frame = static_cast<uint32_t>(num_frames) % 4u;
    if (static_cast<uint32_t>(drone->number_in_task) % 4u == frame) {
        switch (drone->drone_class) {
        case 0:
            combat_fatal(drone, "Drone has not had its class defined", __LINE__);
            return 0;
        case 1:
        case 2:
            // An aircraft at height 0 neither searches nor fires on its search frame.
            if (drone->position.z == 0)
                return 0;
            // A drone keeping formation does not search for itself, but goes on with a target it
            // has already been given.
            if (!(drone->flags & drone_flag_keep_formation))
                air_drone_aquire_target(drone);
            break;
        case 4:
        case 7:
            drone_aquire_air_target(drone);
            break;
        case 5:
            artillery_drone_aquire_target(drone);
            break;
        default:
            return 0;
        }
        if (!drone->target)
            return 1;
    } else if (!drone->target) {
        return 0;
    }
    // Ground classes fire whenever they have a target, and class 9 holds one without firing.
    // Classes 1 and 2 go on to the rules of their task below.
    switch (drone->drone_class) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
        make_drone_fire(drone);
        return 2;
    case 9:
        return 2;
    case 6:
        combat_fatal(drone, "Drone with illegal class trying to fire.", __LINE__);
        return 0;
    default:
        break;
    }
    const int32_t task_type = get_effective_task_type(drone);
    // While bombs remain, the timed drop comes before the ordinary firing rule; afterwards these
    // task types fire like the others.
    if ((task_type == 13 || task_type == 14) && !(drone->flags & drone_flag_bombs_gone))
        if (bombing_run(drone, task_type) == 2)
            return 2;
    // Tested again because bombing_run can drop the target and still return 0.
    if (!drone->target)
        return 2;
    // Task type 18 fires without waiting for the attacking flag as long as it has bombs; the rest
    // need the flag.
    if (task_type == 18 && !(drone->flags & drone_flag_bombs_gone))
        make_drone_fire(drone);
    else if (drone->flags & drone_flag_attacking)
        make_drone_fire(drone);
    return 2;
}

void move_fire_drone_action(drone_record* drone)
{
    // At the last waypoint there is nowhere to go on to, so neither the move nor the shot takes
    // place.
    waypoint_record* next = drone->current_waypoint ? get_next_waypoint(drone->current_waypoint) : nullptr;
    if (!next)
        return;
    drone->current_waypoint = next;
    const int32_t opposing = get_drone_side(drone) == 1 ? 2 : 1;
    // The target is swapped for the shot alone and put back after it, so the drone's own
    // engagement goes on undisturbed.
    target_handle* previous = drone->target;
    drone->target = get_random_ground_target_in_sector(nullptr, drone->current_waypoint->x >> 22,
                                                       drone->current_waypoint->y >> 22, opposing);
    make_drone_fire(drone);
    drone->target = previous;
}

// ---- The generator --------------------------------------------------------------------------------

int32_t war_model_random_number = 1;

// Returns the present state and works out the next one, so after a start of 1 the first result is
// 1. The next state takes its upper half from one step and its low 15 bits from a second, with
// bits 15 and 31 left at 0. It is therefore never negative, which the callers rely on when they
// take a remainder as an index. The library's random_number_seed is overwritten on the way.
int32_t war_model_random()
{
    uint32_t s = static_cast<uint32_t>(war_model_random_number);
    random_number_seed = s;
    uint32_t a = lcg_step(&random_number_seed);
    uint32_t b = lcg_step(&random_number_seed);
    war_model_random_number = static_cast<int32_t>((a & 0x7FFF0000u) | ((b >> 16) & 0x7FFFu));
    return static_cast<int32_t>(s);
}

// Reads the state without moving it on; setting the same value later repeats the draws from that
// point.
int32_t get_warmodel_random_seed()
{
    return war_model_random_number;
}

// The value comes back unchanged from the next draw, so it must not be negative: a remainder of it
// would be a negative index.
void set_warmodel_random_seed(int32_t value)
{
    war_model_random_number = value;
}

} // namespace skarn
