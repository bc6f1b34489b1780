// source/menus/debrief/debrief.cpp
#include "source/menus/debrief/debrief.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/gndobjs.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/missions/missions.h"

namespace skarn {

// Logs the flight's events in a chain of fixed-size groups and keeps the counts that decide
// whether the mission is accomplished. The record functions append to the log; those for destroyed
// targets also lower the counts and test the mission again. initialise_bill must run before the
// first kill, since it marks the objects that count. debrief_restore_ground_objects reads the same
// log to undo kills, so it has to run before clear_debrief_record frees it.
void initialise_debrief() {}

void do_debrief() { note_call("do_debrief"); }

// ---- The flight's event records ----------------------------------------------------------------

debrief_group* first_debrief_group;
// Null exactly when the first group is null. Records are only ever added to this group, and every
// group before it is full.
debrief_group* last_debrief_group;
// Counts stored records; elapsed time merged into an earlier record does not raise it.
int32_t total_number_debrief_records;
int32_t number_debrief_player_position_records;
int32_t last_debrief_position_x, last_debrief_position_y;
landing_debrief_record landing_debrief;

// Sets only the backward link; the caller has to point the old last group at the new one.
static debrief_group* new_debrief_group(debrief_group* previous)
{
    debrief_group* group = new debrief_group{};     // every slot free (type 0)
    group->previous = previous;
    group->next = nullptr;
    return group;
}

// Appends one record, opening a new group when the last is full. The type must not be
// debrief_free_slot: such a record would look like an empty slot and be overwritten by the next
// one.
void actually_add_debrief_record(int32_t type, int32_t a, int32_t b, int32_t c, int32_t d, intptr_t data)
{
    const debrief_record record = {type, a, b, c, d, data};
    if (!last_debrief_group) {
        first_debrief_group = last_debrief_group = new_debrief_group(nullptr);
        last_debrief_group->records[0] = record;
        total_number_debrief_records++;
        return;
    }
    debrief_record* records = last_debrief_group->records;
    int32_t slot = 0;
    // Slots fill from the front and are never freed singly, so the first free one marks the end of
    // the log.
    while (slot < debrief_group_records && records[slot].type != debrief_free_slot)
        slot++;
    if (slot < debrief_group_records) {
        // Elapsed times in a row are summed: 5 ticks and then 7 leave one record of 12. The test
        // on slot keeps the look-back inside the array. A full group is not looked into, so a time
        // arriving then starts a record in the next group.
        if (slot > 0 && type == debrief_time_elapsed && records[slot - 1].type == debrief_time_elapsed) {
            // Unsigned, so that a flight of absurd length wraps instead of overflowing.
            records[slot - 1].a = static_cast<int32_t>(static_cast<uint32_t>(records[slot - 1].a) +
                                                       static_cast<uint32_t>(a));
            return;
        }
        records[slot] = record;
        total_number_debrief_records++;
        return;
    }
    // The old last group is still needed for both links, so last_debrief_group moves on only at
    // the end.
    debrief_group* group = new_debrief_group(last_debrief_group);
    last_debrief_group->next = group;
    group->records[0] = record;
    total_number_debrief_records++;
    last_debrief_group = group;
}

void add_debrief_record(int32_t type, int32_t a, int32_t b, int32_t c, intptr_t data)
{
    actually_add_debrief_record(type, a, b, c, 0, data);
}

// The remote player takes the fourth number, which add_debrief_record leaves at 0. The first two,
// which hold the shooter in local kill records, stay 0.
void add_remote_debrief_record(int32_t type, int32_t remote_player, int32_t c, intptr_t data)
{
    actually_add_debrief_record(type, 0, 0, c, remote_player, data);
}

void clear_debrief_record()
{
    note_call("clear_debrief_record");
    debrief_group* group = first_debrief_group;
    while (group) {
        // The link is read before the group that holds it is deleted.
        debrief_group* next = group->next;
        delete group;
        group = next;
    }
    // Both ends are reset together: a leftover last pointer would make the next record write into
    // freed memory.
    first_debrief_group = last_debrief_group = nullptr;
    total_number_debrief_records = 0;
    number_debrief_player_position_records = 0;
    // Positions are measured from the origin again, so a first position less than a step from it
    // on both axes is not recorded.
    last_debrief_position_x = last_debrief_position_y = 0;
    landing_debrief = {};
}

// A ground object's word: 1 + (list kind << 27 | sector << 15 | place in the list), the list kind
// 1 for the flight's dynamic objects. A sector's list holds fewer than 32,768 entries.
static constexpr int32_t ground_word_dynamic_bit = 1 << 27;
// Leaves bits 0 to 14 for the place and bits 15 to 26 for the sector. A static object at place 3
// of sector 70 has the word 1 + 70 * 32768 + 3 = 2293764.
static constexpr int32_t ground_word_sector_shift = 15;
static constexpr int32_t ground_word_place_mask = (1 << 15) - 1;

// Splits a sector number into its row and column. Encoding and decoding both come through here, so
// they cannot disagree on the order.
static ground_object_list sector_list(int32_t dynamic, int32_t sector)
{
    const int32_t sx = sector / ground_object_sectors, sy = sector % ground_object_sectors;
    return dynamic ? get_dynamic_sector_list(sx, sy) : get_static_sector_list(sx, sy);
}

// Searches every sector for the list whose memory contains the object, static lists first. The
// result is 0 for null and for an object found in no list.
int32_t debrief_ground_object_word(const ground_object_entry* object)
{
    if (!object)
        return 0;
    for (int32_t dynamic = 0; dynamic < 2; dynamic++)
        for (int32_t sector = 0; sector < ground_object_sectors * ground_object_sectors; sector++) {
            const ground_object_list list = sector_list(dynamic, sector);
            if (!list.entries || list.count <= 0 || object < list.entries || object >= list.entries + list.count)
                continue;
            const int32_t place = static_cast<int32_t>(object - list.entries);
            // A larger place would spill into the sector bits and name another object, so the
            // object gets no word.
            if (place > ground_word_place_mask)
                return 0;
            // The added 1 keeps 0 free for "none": the first static object of sector 0 has the
            // word 1.
            return 1 + (dynamic ? ground_word_dynamic_bit : 0) + (sector << ground_word_sector_shift) + place;
        }
    return 0;
}

// Reverses debrief_ground_object_word; zero and negative words give null.
ground_object_entry* debrief_ground_object_of(int32_t word)
{
    if (word <= 0)
        return nullptr;
    const int32_t value = word - 1;
    // The mask drops the dynamic bit, still present after the shift. It works only while the
    // number of sectors is a power of two. The word 2293764 gives sector 70 here and place 3
    // below.
    const int32_t sector = (value >> ground_word_sector_shift) & (ground_object_sectors * ground_object_sectors - 1);
    const int32_t place = value & ground_word_place_mask;
    const ground_object_list list = sector_list(value & ground_word_dynamic_bit, sector);
    // The place is checked against the list as it is now, so a word made when the list was longer
    // gives null rather than an entry past its end.
    return list.entries && place < list.count ? &list.entries[place] : nullptr;
}

// The drone's index plus 1, so drone_data[0] gives 1. Null or a pointer outside the table gives 0.
int32_t debrief_drone_word(const drone_record* drone)
{
    if (!drone || drone < drone_data || drone >= drone_data + max_drones)
        return 0;
    return static_cast<int32_t>(drone - drone_data) + 1;
}

drone_record* debrief_drone_of(int32_t word)
{
    return word > 0 && word <= max_drones ? &drone_data[word - 1] : nullptr;
}

// Records keep bare addresses and own nothing. A ground object's address is written through later,
// so the object has to outlive its record.
static intptr_t as_data(const void* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}

void record_time_elapsed(int32_t ticks)
{
    add_debrief_record(debrief_time_elapsed, ticks, 0, 0, 0);
}

// |p - q| against the step without overflowing for any pair of positions.
static bool moved_a_step(int32_t p, int32_t q)
{
    const int64_t distance = static_cast<int64_t>(p) - q;
    return distance >= debrief_position_step || distance <= -debrief_position_step;
}

void record_player_position(int32_t x, int32_t y)
{
    // A full step on either axis is enough. The distance is taken from the last recorded position,
    // not the last one seen, so slow movement adds up until it is recorded.
    if (!moved_a_step(x, last_debrief_position_x) && !moved_a_step(y, last_debrief_position_y))
        return;
    add_debrief_record(debrief_player_position, x, y, 0, 0);
    last_debrief_position_x = x;
    last_debrief_position_y = y;
    number_debrief_player_position_records++;
}

void record_landing_evaluation(int32_t code, int32_t x, int32_t y)
{
    // The code travels in the data field as a plain number, not an address. The log keeps every
    // evaluation, while landing_debrief keeps a count and the latest one.
    add_debrief_record(debrief_landing_evaluation, x, y, 0, code);
    landing_debrief.evaluations++;
    landing_debrief.code = code;
    landing_debrief.x = x;
    landing_debrief.y = y;
}

void record_landing_score(int32_t score)
{
    add_debrief_record(debrief_landing_score, 0, 0, 0, score);
    landing_debrief.scores++;
    landing_debrief.score = score;
}

void record_waypoint_achieved(waypoint_record* waypoint)
{
    add_debrief_record(debrief_waypoint_achieved, 0, 0, 0, as_data(waypoint));
}

void record_weapon_fired(const void* weapon)
{
    add_debrief_record(debrief_weapon_fired, 0, 0, 0, as_data(weapon));
}

void record_weapon_destroyed(const void* weapon)
{
    add_debrief_record(debrief_weapon_destroyed, 0, 0, 0, as_data(weapon));
}

void record_ground_object_destroyed(ground_object_entry* object, const ground_object_entry* shooting_object,
                                    const drone_record* shooting_drone)
{
    // The third number is the object's present shape, which debrief_restore_ground_objects later
    // writes back. The call must therefore come while the object still has the shape to be
    // restored.
    add_debrief_record(debrief_ground_destroyed, debrief_ground_object_word(shooting_object),
                       debrief_drone_word(shooting_drone), object ? ground_object_shape(object) : 0, as_data(object));
    check_and_count_ground_target_destroyed(object);
}

void record_remote_ground_object_destroyed(ground_object_entry* object, int32_t remote_player)
{
    // The shape sits in the same field as in a local kill, so restoring treats both alike.
    add_remote_debrief_record(debrief_ground_destroyed, remote_player, object ? ground_object_shape(object) : 0,
                              as_data(object));
    check_and_count_ground_target_destroyed(object);
}

void record_mobile_object_destroyed(object_3d_instance* object, const ground_object_entry* shooting_object,
                                    const drone_record* shooting_drone)
{
    // No shape is kept for a mobile object, and restoring passes over this type of record.
    add_debrief_record(debrief_mobile_destroyed, debrief_ground_object_word(shooting_object),
                       debrief_drone_word(shooting_drone), 0, as_data(object));
    check_and_count_mobile_target_destroyed(object);
}

void record_remote_mobile_object_destroyed(object_3d_instance* object, int32_t remote_player)
{
    add_remote_debrief_record(debrief_mobile_destroyed, remote_player, 0, as_data(object));
    check_and_count_mobile_target_destroyed(object);
}

void record_killed_by_drone(drone_record* killer, int32_t type_code)
{
    add_debrief_record(debrief_killed_by_drone, 0, 0, type_code, as_data(killer));
}

void record_killed_by_ground_object(ground_object_entry* killer, int32_t type_code)
{
    add_debrief_record(debrief_killed_by_ground_object, 0, 0, type_code, as_data(killer));
}

// Leaves no record in the log and ignores its argument; only the recon count goes up.
void record_recon_point_complete(int32_t)
{
    check_and_count_recon_point_complete();
}

// ---- Mission accomplishment --------------------------------------------------------------------

int32_t mission_ground_targets_to_hit;
// Marked ground targets lower this count too, and it can fall below 0, so it is tested with <= 0.
int32_t mission_mobile_targets_to_hit;
int32_t mission_accomplished;
int32_t num_mine_lay_waypoints;
int32_t num_successful_minelay_waypoints;

static constexpr int32_t quick_start_flow = 1;
static constexpr int32_t enemy_side = 2;
static constexpr int32_t extra_target_kind = 8;
static constexpr int32_t extra_targets_per_sector = 4;
static constexpr uint32_t instance_owner_kind_mask = 0x1C0;    // 0x40: the owner is a drone

// The player's route; a looped list must not hang the flight.
static constexpr int32_t route_guard = 32000;
// Null without a user drone, which makes the loops over the route end at once.
static waypoint_record* player_route()
{
    return user_drone ? user_drone->first_waypoint : nullptr;
}

static void mark_as_target(ground_object_entry* object)
{
    set_ground_object_field(object, ground_object_flags_field,
                            static_cast<uint16_t>(ground_object_flags(object) | ground_object_target_mark));
}

// Adds to the count without clearing it, so initialise_bill sets it to 0 first. A target waypoint
// with no object found near it is not counted.
void count_and_mark_ground_targets()
{
    int32_t guard = route_guard;
    for (waypoint_record* w = player_route(); w && guard-- > 0; w = w->next) {
        if (w->type != waypoint_target)
            continue;
        if (ground_object_entry* object = get_nearest_target_object(w->x, w->y)) {
            mark_as_target(object);
            mission_ground_targets_to_hit++;
        }
    }
}

// Marks up to four extra targets in each enemy sector. Unlike the route's targets, they do not
// raise mission_ground_targets_to_hit.
void count_and_mark_extra_targets()
{
    int32_t found[gameplay_sectors * gameplay_sectors] = {};
    for (int32_t i = 0; i < get_gameplay_object_count(); i++) {
        const gameplay_object* extra = get_gameplay_object(i);
        if (!extra || extra->type != extra_target_kind)
            continue;
        // A sector is 4,194,304 units wide: x = 9,000,000 falls in sector 2. Negative positions
        // give negative sectors, which the next test turns away before they can index the array.
        const int32_t sx = extra->x >> 22, sy = extra->y >> 22;
        if (sx < 0 || sy < 0 || sx >= gameplay_sectors || sy >= gameplay_sectors)
            continue;
        // The side is tested first, so only enemy sectors count up. The fourth target compares 3
        // and passes; the fifth compares 4 and is skipped. A place is used up even if no object is
        // found near it.
        if (get_gameplay_sector_side(sx, sy) != enemy_side || found[sx * gameplay_sectors + sy]++ >= extra_targets_per_sector)
            continue;
        if (ground_object_entry* object = get_nearest_target_object(extra->x, extra->y))
            mark_as_target(object);
    }
}

void count_mobile_targets()
{
    mission_mobile_targets_to_hit = mission_success_count;
}

// The counts are cleared before the marking functions add to them. The argument is not used.
void initialise_bill(int32_t)
{
    note_call("initialise_bill");
    mission_ground_targets_to_hit = 0;
    mission_mobile_targets_to_hit = 0;
    mission_accomplished = 0;
    count_and_mark_ground_targets();
    count_and_mark_extra_targets();
    count_mobile_targets();
}

// Objects without the target mark change nothing, which is why marking has to come before the
// flight's first kill.
void check_and_count_ground_target_destroyed(const ground_object_entry* object)
{
    if (!object || !(ground_object_flags(object) & ground_object_target_mark))
        return;
    // One marked ground kill lowers both counts: 2 and 3 become 1 and 2.
    mission_ground_targets_to_hit--;
    mission_mobile_targets_to_hit--;
    check_mission_accomplished();
}

void check_and_count_mobile_target_destroyed(const object_3d_instance* object)
{
    // The owner's kind is checked before the cast below, because only an owner of the drone kind
    // may be read as a drone_record.
    if (!object || (object->flags & instance_owner_kind_mask) != instance_drone_object || !object->owner)
        return;
    // A drone whose kill does not count towards success leaves the count alone.
    if (!get_drone_kill_success(static_cast<const drone_record*>(object->owner)))
        return;
    mission_mobile_targets_to_hit--;
    check_mission_accomplished();
}

void check_and_count_recon_point_complete()
{
    recon_reached_count++;
    check_mission_accomplished();
}

void check_mission_accomplished()
{
    // Once set, the result is kept: later events cannot take it back. Quick start never
    // accomplishes a mission.
    if (mission_accomplished || get_game_flow() == quick_start_flow)
        return;
    waypoint_record* route = player_route();
    const int32_t runway_mission = is_a_runway_destruction_mission(route);
    if (!runway_mission) {
        int32_t guard = route_guard;
        for (waypoint_record* w = route; w && guard-- > 0; w = w->next) {
            if (w->type != waypoint_target)
                continue;
            // One target still standing near a target waypoint settles the matter, whatever the
            // counts say. A waypoint with no object near it does not hold the mission up.
            const ground_object_entry* object = get_nearest_target_object(w->x, w->y);
            if (object && !(ground_object_flags(object) & ground_object_destroyed)) {
                mission_accomplished = 0;
                return;
            }
        }
    }
    // For a runway mission the destroyed runway is enough by itself; targets, recon points and
    // mines are not asked for.
    if (runway_mission && runway_destroyed) {
        mission_accomplished = 1;
        return;
    }
    // Otherwise every condition must hold at once, runway_destroyed among them. A goal whose
    // required number is 0 is met from the start.
    if (mission_ground_targets_to_hit <= 0 && mission_mobile_targets_to_hit <= 0 &&
        recon_reached_count >= mission_recon_target_count &&
        num_successful_minelay_waypoints >= num_mine_lay_waypoints && runway_destroyed)
        mission_accomplished = 1;
}

// ---- Undoing the flight's kills ----------------------------------------------------------------

static constexpr int32_t campaign_flow = 4;
static constexpr int32_t command_game_flow = 10;

// Gives destroyed ground objects back their recorded shape, except in the two flows named above,
// where the damage is left in place.
void debrief_restore_ground_objects()
{
    note_call("debrief_restore_ground_objects");
    const int32_t flow = get_game_flow();
    if (flow == campaign_flow || flow == command_game_flow)
        return;
    for (debrief_group* group = first_debrief_group; group; group = group->next)
        for (debrief_record& record : group->records) {
            // The type must be tested before data is used as an address: other records keep a
            // landing code or score in that field. Free slots fail the same test.
            if (record.type != debrief_ground_destroyed || !record.data)
                continue;
            auto* object = reinterpret_cast<ground_object_entry*>(record.data);
            set_ground_object_field(object, ground_object_shape_field, static_cast<uint16_t>(record.c));
            // Only the destroyed bit is cleared; the target mark and the other flags stay.
            set_ground_object_field(object, ground_object_flags_field,
                                    static_cast<uint16_t>(ground_object_flags(object) & ~ground_object_destroyed));
        }
}

} // namespace skarn
