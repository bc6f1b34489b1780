// source/warmodel/target_aquire.cpp
#include "source/warmodel/target_aquire.h"

#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/calllog.h"
#include "source/drone/air_combat.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/plane_flight.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/sound/speech.h"
#include "source/warmodel/cap.h"
#include "source/warmodel/target_search.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Picks targets for drones and decides when an aircraft presses, pauses or drops its attack.
// air_drone_aquire_target chooses a search by task type and announces a new target;
// check_air_drone_target_lock then steers the attacking and retreat flags while the target is
// held. Artillery and air-defence drones have their own entry points. The routines share the
// drone's target, flags and reaction_time, the tick before which most decisions wait.
// drone_release_target clears that time, so a new delay has to be set after a release, not before
// it.
static const char source_path[] = "\\source\\warmodel\\target_aquire";

int32_t designate_time;

// The lock is broken while the aircraft flies its approach home.
constexpr uint32_t drone_flag_lock_broken = drone_flag_approach;

// Shifting a world coordinate right by this gives its sector: 9,000,000 >> 22 is sector 2.
constexpr int32_t sector_shift = 22;
constexpr int32_t strike_operations = 5;
constexpr int32_t artillery_air_defence = 19;
constexpr int32_t no_dogfight = 10;
constexpr int32_t radar_guidance = 2;
constexpr int32_t wingman_ground_target_call = 59;

// These are compared with a weapon's category in weapons_data; weapon_kind returns 0, which is
// none of them, for an empty or out-of-range slot.
enum : uint8_t {
    weapon_kind_ground_attack = 4,
    weapon_kind_bomb = 6,
    weapon_kind_ground_attack_pod = 8,
};

void init_atarget_designate_time()
{
    note_call("init_atarget_designate_time");
    designate_time = 0;
}

// Drops the target and the state that goes with it. A null drone is ignored, and a drone without a
// target still has its flags and timer cleared.
void drone_release_target(drone_record* drone)
{
    if (!drone)
        return;
    // Fixed points are made by designate_fixed_point_target for the drone that aims at them, so
    // they are given back here. Other handles are merely forgotten, since they stand for objects
    // that live on without this drone.
    if (drone->target && drone->target->type == target_kind_fixed_point)
        release_target_sanely(drone->target);
    drone->target = nullptr;
    drone->flags &= ~(drone_flag_attacking | drone_flag_target_acquired | drone_flag_cap_target);
    // A drone whose task is in a battle cell keeps its retreat flag through the release.
    if (!drone->task || !drone->task->battle_cell)
        drone->flags &= ~drone_flag_retreat;
    // With the time at zero the next search need not wait. Callers that want a pause set it after
    // this call.
    drone->reaction_time = 0;
}

// ---- Small readers --------------------------------------------------------------------------------

static int32_t opposing_side(const drone_record* drone)
{
    // Any side other than 1 is taken to face side 1.
    return get_drone_side(drone) == 1 ? 2 : 1;
}

static vec3d drone_at(const drone_record* drone)
{
    return {drone->position.x, drone->position.y, drone->position.z};
}

static bool time_passed(int32_t tick)
{
    // The tick itself counts as passed.
    return game_clock_time >= tick;
}

static int32_t smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

static uint8_t weapon_kind(int32_t weapon)
{
    return weapon > 0 && weapon < weapon_name_count ? weapons_data[weapon].category : 0;
}

static bool is_ground_target(target_handle* target)
{
    return get_target_classification(target) == 1;
}

static bool at_target_waypoint(const drone_record* drone)
{
    return drone->current_waypoint && drone->current_waypoint->type == waypoint_target;
}

// Approximate horizontal range between two points; the offsets wrap as 32-bit words do.
static int32_t horizontal_range(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    return get_approx_2d_range(static_cast<int32_t>(static_cast<uint32_t>(ax) - static_cast<uint32_t>(bx)),
                               static_cast<int32_t>(static_cast<uint32_t>(ay) - static_cast<uint32_t>(by)));
}

static void fatal_for_drone(drone_record* drone, const char* text, int line, int32_t a, int32_t b)
{
    // The drone's state is shown first, while the program can still do so.
    display_drone_debug(drone);
    debug_log_fatal_long(text, source_path, line, a, b);
}

// Compares the signs of the target's offset and of the direction of travel, ignoring height. Both
// axes must disagree: flying toward positive x and y, a target at (-100, -50) is behind, one at
// (-100, 50) is not. Zero counts as positive.
bool target_behind_drone(drone_record* drone, target_handle* target)
{
    const vec3d* at = get_target_pos(target);
    const int64_t dx = int64_t{at->x} - drone->position.x, dy = int64_t{at->y} - drone->position.y;
    // The direction of travel is the forward row of the drone's orientation.
    const int32_t fx = drone->position.matrix[3], fy = drone->position.matrix[4];
    return (dx < 0) != (fx < 0) && (dy < 0) != (fy < 0);
}

// Measures against the leg being flown, then the leg after it, and last the plain horizontal range
// from the current waypoint. 0x7FFFFFFF stands for no answer, and callers that compare the result
// with an attention range normally reject such a target.
int32_t target_proximity_to_flight_path(drone_record* drone, target_handle* target)
{
    const waypoint_record* current = drone->current_waypoint;
    const waypoint_record* previous = drone->previous_waypoint;
    if (!current || !previous)
        return 0x7FFFFFFF;
    const vec3d* at = get_target_pos(target);
    const vec3d p{previous->x, previous->y, previous->z}, q{current->x, current->y, current->z};
    int32_t d = get_3d_perpendicular_distance_of_point_from_line(&p, &q, at);
    // Without a further waypoint there is no second leg to try, so the no-answer value itself is
    // returned.
    if (d != 0x7FFFFFFF || !current->next)
        return d;
    const vec3d n{current->next->x, current->next->y, current->next->z};
    d = get_3d_perpendicular_distance_of_point_from_line(&q, &n, at);
    if (d != 0x7FFFFFFF)
        return d;
    return horizontal_range(at->x, at->y, q.x, q.y);
}

// A new target's drone learns it is targeted, the drone's next shot waits at least the side's
// acquire time, and the player hears that he is tracked.
static void announce_new_target(drone_record* drone)
{
    target_handle* target = drone->target;
    drone_record* victim = get_target_as_drone_func(target);
    if (victim)
        notify_drone_targeted(victim, drone);
    const int32_t earliest = game_clock_time + aquire_randomiser(get_drone_side(drone));
    // The shot is put off but never brought forward: a drone already waiting longer keeps its
    // later time.
    if (get_drone_next_fire_time(drone) < earliest)
        set_drone_next_fire_time(drone, earliest);
    // The victim is tested first because both pointers may be null, and two nulls would compare
    // equal.
    if (victim && victim == user_drone)
        notify_users_threat_warning_radar_tracked(&drone->own_handle);
}

// ---- Aircraft ---------------------------------------------------------------------------------------

void basic_aircraft_aquire_target(drone_record* drone)
{
    // A target already held is left alone, so callers that want a fresh choice must release it
    // first. An attention level of zero switches the search off.
    if (drone->target || drone->attention_level == 0)
        return;
    const vec3d at = drone_at(drone);
    target_handle* found = get_random_air_target_in_range(&at, opposing_side(drone), drone->weapon_ranges[range_air_min],
                                                          drone->attention_level);
    if (!found)
        return;
    // One random candidate is tried per call. If it is too far from the route or hidden, the drone
    // stays without a target and the timer is untouched, so the next call can try another.
    if (target_proximity_to_flight_path(drone, found) > drone->attention_level ||
        !line_of_sight_on_target(&drone->own_handle, found)) {
        drone->flags &= ~drone_flag_attacking;
        return;
    }
    // A class 1 drone accepts nothing but another class 1 drone.
    if (drone->drone_class == 1) {
        const drone_record* other = get_target_as_drone_func(found);
        if (!other || other->drone_class != 1)
            return;
    }
    // Sets a wait of 12,000 ticks plus less than 2,000 more. air_drone_aquire_target tests the
    // same time, so it does not search again before then. The random part keeps drones from acting
    // in step.
    drone->reaction_time = game_clock_time + 12000 + get_weapon_random() % 2000;
    drone->flags |= drone_flag_attacking;
    drone->flags &= ~drone_flag_retreat;
    drone->target = found;
}

// True when one of the slots from the first holds a weapon of the kind (loaded, when asked).
static bool has_slot_of_kind(const drone_record* drone, int32_t first, uint8_t kind, bool loaded)
{
    for (int32_t s = first; s <= 4; s++)
        if (weapon_kind(drone->weapon_slots[s].weapon_type) == kind && (!loaded || drone->weapon_slots[s].load > 0))
            return true;
    return false;
}

enum bomb_load { bombs_left, fought_as_fighter, out_of_bombs };

// Shape 453 carries its task's load: without free-fall bombs in slots 1-4 it turns to Strike
// Operations, its own task type when it has one, else the whole task's. Another shape with an
// empty bomb slot fights as a fighter, letting a ground target go first.
static bomb_load check_bomb_load(drone_record* drone, bool marks_bombs_gone)
{
    if (get_drone_object_number(drone) == wingman_shape) {
        if (has_slot_of_kind(drone, 1, weapon_kind_bomb, true))
            return bombs_left;
        // The laser bomber passes false here, so its flag is left as it was.
        if (marks_bombs_gone)
            drone->flags |= drone_flag_bombs_gone;
        // The drone's own type is changed when it has one, which leaves the rest of the task
        // alone. Type 5 is the one air_drone_aquire_target hands to ground_strike_aquire_target.
        if (drone->drone_task_type)
            drone->drone_task_type = strike_operations;
        else if (drone->task)
            drone->task->task_type = strike_operations;
        return out_of_bombs;
    }
    if (drone->weapon_slots[1].load > 0)
        return bombs_left;
    // The ground target has to go first because basic_aircraft_aquire_target does nothing while a
    // target is held.
    if (drone->target && is_ground_target(drone->target))
        drone_release_target(drone);
    basic_aircraft_aquire_target(drone);
    return fought_as_fighter;
}

// Away from the target waypoint a bomber only defends itself against aircraft in reach, keeping
// one ahead of it without pressing the attack.
static void bomber_air_defence(drone_record* drone)
{
    if (!time_passed(drone->reaction_time))
        return;
    // The old target is dropped even if it is still in reach, so each search starts afresh. The
    // release also zeroes reaction_time, which stays zero unless a target ahead is found.
    drone_release_target(drone);
    const vec3d at = drone_at(drone);
    drone->target = get_random_air_target_in_range(&at, opposing_side(drone), drone->weapon_ranges[range_air_min],
                                                   smaller(drone->weapon_ranges[range_air_max], drone->attention_level));
    // A target ahead is held for 1,000 ticks with the attacking flag down. One behind is still
    // kept as the target, but without that delay.
    if (drone->target && !target_behind_drone(drone, drone->target)) {
        drone->reaction_time = game_clock_time + 1000;
        drone->flags &= ~drone_flag_attacking;
    }
}

// Away from the target waypoint it only defends itself; at the waypoint it aims at the ground
// under it, without searching for an object.
void strategic_bomber_aquire_target(drone_record* drone)
{
    if (check_bomb_load(drone, true) != bombs_left)
        return;
    if (!at_target_waypoint(drone)) {
        bomber_air_defence(drone);
        return;
    }
    // An aircraft picked up on the way in would otherwise block the bombing point, since a held
    // target ends the routine.
    if (drone->target && !is_ground_target(drone->target))
        drone_release_target(drone);
    if (drone->target)
        return;
    const waypoint_record* w = drone->current_waypoint;
    // The height comes from the terrain, not from the waypoint's own z, so the aiming point lies
    // on the ground.
    const int32_t point[3] = {w->x, w->y, get_terrain_elevation(w->x, w->y)};
    drone->target = designate_fixed_point_target(point);
}

void tactical_bomber_aquire_target(drone_record* drone)
{
    // Only a drone that has just searched as a fighter stops here. Shape 453 without bombs goes on
    // with the search below, unlike in the strategic and laser routines, which stop on either
    // result.
    if (check_bomb_load(drone, true) == fought_as_fighter)
        return;
    if (!at_target_waypoint(drone)) {
        bomber_air_defence(drone);
        return;
    }
    // At the target waypoint a target that has been overflown, or an aircraft left from
    // self-defence, makes room for a new choice.
    if (drone->target && (target_behind_drone(drone, drone->target) || !is_ground_target(drone->target)))
        drone_release_target(drone);
    if (drone->target)
        return;
    const waypoint_record* w = drone->current_waypoint;
    const vec3d at = drone_at(drone);
    // The sector searched is the waypoint's, not the one the drone is flying over.
    drone->target = get_random_ground_target_in_sector(&at, w->x >> sector_shift, w->y >> sector_shift,
                                                       opposing_side(drone));
    // For a target ahead the attack waits: check_air_drone_target_lock raises the flag once
    // reaction_time has passed.
    if (drone->target && !target_behind_drone(drone, drone->target))
        drone->flags &= ~drone_flag_attacking;
}

void laser_bomber_aquire_target(drone_record* drone)
{
    if (check_bomb_load(drone, false) != bombs_left)
        return;
    // The target may be the player's shared handle, which can become empty while this drone points
    // at it, so its type is tested on each call.
    if (drone->target && (drone->target->type == target_kind_none || target_behind_drone(drone, drone->target)))
        drone_release_target(drone);
    if (!at_target_waypoint(drone)) {
        drone->flags &= ~drone_flag_laser_pending;
        return;
    }
    // The flag is up at the target waypoint whether or not anything is designated yet, and goes
    // down when the drone is bound elsewhere.
    drone->flags |= drone_flag_laser_pending;
    // The player's designation is shared, not copied: the bombs follow his laser.
    target_handle* designated = &current_target;
    if (designated->type == target_kind_none || designated == drone->target ||
        !is_ground_target(designated) || target_behind_drone(drone, designated))
        return;
    const vec3d* at = get_target_pos(designated);
    const waypoint_record* w = drone->current_waypoint;
    // The designation counts only inside the waypoint's own sector, so the drone is not drawn away
    // by a laser pointed elsewhere.
    if (at->x >> sector_shift != w->x >> sector_shift || at->y >> sector_shift != w->y >> sector_shift)
        return;
    if (drone->target)
        drone_release_target(drone);
    drone->target = designated;
}

// Shape 453 needs a loaded ground-attack weapon or a ground-attack pod; another shape a load in
// its first or second slot.
static bool has_ground_strike_weapon(const drone_record* drone)
{
    // The pod is accepted without a look at its load; the ground-attack weapon must have rounds
    // left.
    if (get_drone_object_number(drone) == wingman_shape)
        return has_slot_of_kind(drone, 0, weapon_kind_ground_attack, true) ||
               has_slot_of_kind(drone, 0, weapon_kind_ground_attack_pod, false);
    return drone->weapon_slots[0].load > 0 || drone->weapon_slots[1].load > 0;
}

void ground_strike_aquire_target(drone_record* drone)
{
    // When the hold time is up the target is dropped. The release zeroes reaction_time, so the
    // test below passes and a replacement is sought in the same call.
    if (drone->target && time_passed(drone->reaction_time))
        drone_release_target(drone);
    if (drone->target || !time_passed(drone->reaction_time) || !has_ground_strike_weapon(drone))
        return;
    const vec3d at = drone_at(drone);
    const int32_t side = opposing_side(drone);
    const int32_t type = get_effective_task_type(drone);
    target_handle* found = nullptr;
    // Types 4 and 7 hunt air defences around the drone wherever it is. Other types search the
    // waypoint's sector, and only once a target waypoint is current.
    if (type == 4 || type == 7) {
        found = get_random_air_defense_target(&at, side, drone->weapon_ranges[range_ground_min],
                                              smaller(drone->weapon_ranges[range_air_max], drone->attention_level));
    } else if (at_target_waypoint(drone)) {
        const waypoint_record* w = drone->current_waypoint;
        found = get_random_ground_target_in_sector(&at, w->x >> sector_shift, w->y >> sector_shift, side);
    }
    // The target must lie ahead, in sight and close to the route: with an attention level of
    // 40,000, within 10,000 of it.
    if (!found || target_behind_drone(drone, found) ||
        target_proximity_to_flight_path(drone, found) > drone->attention_level / 4 ||
        !line_of_sight_on_target(&drone->own_handle, found))
        return;
    drone->target = found;
    // Holds the target for 6,000 ticks before the test at the top may drop it.
    drone->reaction_time = game_clock_time + 6000;
    drone->flags |= drone_flag_attacking;
    drone->flags &= ~drone_flag_retreat;
}

void air_drone_aquire_target(drone_record* drone)
{
    if (!time_passed(drone->reaction_time))
        return;
    // Kept so that a target which is merely confirmed or picked again is not announced a second
    // time.
    target_handle* previous = drone->target;
    const int32_t type = get_effective_task_type(drone);
    switch (type) {
    case 1: case 2: case 3: case 6: case 25:
        basic_aircraft_aquire_target(drone);
        break;
    case 7:
        // Aircraft come first for type 7. While it holds a target of either kind neither search
        // runs, as the first returns at once and the second is skipped.
        basic_aircraft_aquire_target(drone);
        if (!drone->target)
            ground_strike_aquire_target(drone);
        break;
    case 4: case 5:
        ground_strike_aquire_target(drone);
        break;
    case 13:
        strategic_bomber_aquire_target(drone);
        break;
    case 14:
        tactical_bomber_aquire_target(drone);
        break;
    case 15:
        cap_drone_aquire_target(drone);
        break;
    case 18:
        laser_bomber_aquire_target(drone);
        break;
    // Type 22 makes no search here and keeps whatever target it has.
    case 22:
        break;
    default:
        fatal_for_drone(drone, "Can't aquire target for air drone with unknown task type  (task num = %d,  dr = %d)",
                        __LINE__, type, drone->number_in_task);
        return;
    }
    target_handle* target = drone->target;
    if (!target || target == previous)
        return;
    // With no weapon for the target the choice is undone before anyone is told of it. The release
    // also clears the flags and the delay the search has just set.
    if (get_drone_weapon_type(drone) == 0) {
        drone_release_target(drone);
        return;
    }
    announce_new_target(drone);
    // The radio call is made when another drone of the player's task takes a ground target or a
    // fixed point, not for aircraft.
    if (user_drone && drone != user_drone && drone->task == user_drone->task &&
        (target->type == target_kind_fixed_point || is_ground_target(target)))
        play_random_radio_sample(get_wingman_id_sample(drone), wingman_ground_target_call, 0, 1);
}

// ---- The lock -------------------------------------------------------------------------------------

// How far an engaged target may draw away before the aircraft breaks off; -1 when the task type
// keeps air targets only and this one is not.
static int32_t break_off_range(drone_record* drone)
{
    const int32_t attention = drone->attention_level;
    const int32_t type = get_effective_task_type(drone);
    // With an attention level of 40,000 the limits are 40,000 for fighter types, 5,000 for types
    // 5, 7 and 25, 20,000 for bombers against aircraft and 2,500 for type 4 against aircraft.
    switch (type) {
    case 1: case 2: case 3: case 6: case 15: case 22:
        return attention;
    case 5: case 7: case 25:
        return attention / 8;
    case 13: case 14: case 18:
        return get_target_classification(drone->target) == 2 ? attention / 2 : -1;
    case 4:
        return get_target_classification(drone->target) == 2 ? attention / 16 : -1;
    default:
        display_drone_debug(drone);
        debug_log_fatal_long("Air drone shouldn't have this task type", source_path, __LINE__);
        return -1;
    }
}

// The engagement counters: a running count in the low byte, its value at the last break-off in
// the high byte.
static uint8_t engagements_since_break_off(const drone_record* drone)
{
    // The cast keeps the difference right when the count wraps past 255: a count of 3 with 250
    // stored gives 9.
    return static_cast<uint8_t>((drone->weapon_bytes & 0xFFu) - (drone->weapon_bytes >> 8));
}

static void note_break_off(drone_record* drone)
{
    // Copies the low byte into the high one, so 0x0305 becomes 0x0505 and the difference starts
    // again from zero.
    drone->weapon_bytes = static_cast<uint16_t>((drone->weapon_bytes & 0xFFu) | (drone->weapon_bytes & 0xFFu) << 8);
}

// Pressing the attack. A drone free to manoeuvre looks again, once the time has passed, at
// whether the target is worth chasing. Meanwhile, and always in combat flight or in formation on
// the player, it holds fire while too close, and outside combat flight breaks off a dogfight that
// drags on or a target that draws away.
static void press_attack(drone_record* drone, int32_t break_off)
{
    const bool combat = drone->flight_mode == flight_mode_combat;
    const bool keeps_formation = drone->flags & drone_flag_keep_formation;
    if (!combat && !keeps_formation && time_passed(drone->reaction_time)) {
        const vec3d at = drone_at(drone);
        // Doubled in 64 bits and capped, since a long weapon range could overflow 32.
        const int64_t twice = int64_t{get_drone_weapon_max_range(drone)} * 2;
        if (target_in_sector_range(drone->target, &at, twice > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(twice))) {
            drone_release_target(drone);
        } else {
            drone->flags &= ~drone_flag_attacking;
            drone->flags |= drone_flag_retreat;
        }
        // Set after the release, which would have zeroed it: the next look comes 400 to just under
        // 1,000 ticks later.
        drone->reaction_time = game_clock_time + 400 + get_weapon_random() % 600;
        return;
    }
    int32_t at[3];
    get_target_position(drone->target, at);
    const int32_t d = horizontal_range(at[0], at[1], drone->position.x, drone->position.y);
    const int64_t close = int64_t{get_drone_speed(drone)} * 2;
    const int32_t minimum = get_drone_weapon_min_range(drone);
    // Too close means inside the larger of twice the speed and the weapon's minimum range. At
    // speed 300 with a minimum of 500 the limit is 600.
    if (d < (close > minimum ? close : minimum)) {
        drone->flags |= drone_flag_retreat;
        drone->reaction_time = game_clock_time + 100 + get_weapon_random() % 400;
    } else if (!combat) {
        // The eleventh engagement since the last break-off ends the dogfight. The retreat flag and
        // the 600-tick pause follow the release because it may clear the one and does clear the
        // other.
        if (engagements_since_break_off(drone) > 10) {
            drone_release_target(drone);
            drone->reaction_time = game_clock_time + 600;
            drone->flags |= drone_flag_retreat;
            note_break_off(drone);
        } else if ((get_drone_header_dogfight_index(get_drone_object_number(drone)) == no_dogfight ||
                    !(drone->flags & drone_flag_target_acquired)) &&
                   !keeps_formation && d > break_off) {
            drone_release_target(drone);
            drone->reaction_time = game_clock_time + 3000;
        }
    }
    // Only drones in combat flight or formation arrive here with the time up: the others returned
    // above, and the break-offs have just set a later time. The attack is renewed for 3,000 ticks.
    if (time_passed(drone->reaction_time)) {
        drone->flags |= drone_flag_attacking;
        drone->flags &= ~drone_flag_retreat;
        drone->reaction_time = game_clock_time + 3000;
    }
}

// Moves the aircraft between waiting, attacking and holding off. Each state ends the routine
// early, so press_attack runs only with a live target, the attacking flag up and the retreat flag
// down.
void check_air_drone_target_lock(drone_record* drone)
{
    if (drone->flags & drone_flag_lock_broken) {
        drone->target = nullptr;
        drone->flags &= ~(drone_flag_attacking | drone_flag_target_acquired);
        return;
    }
    // With nothing to attack, a retreat still lasts until its time is up. An emptied handle counts
    // as no target.
    if (!drone->target || drone->target->type == target_kind_none) {
        if (time_passed(drone->reaction_time))
            drone->flags &= ~drone_flag_retreat;
        return;
    }
    // Reads the target's classification, so it has to come after the test for a missing target.
    const int32_t break_off = break_off_range(drone);
    if (break_off < 0) {
        drone->flags &= ~drone_flag_retreat;
        return;
    }
    // The wait set when the target was taken runs out here, and the attack then starts with 3,000
    // ticks on the timer.
    if (!(drone->flags & drone_flag_attacking)) {
        if (time_passed(drone->reaction_time)) {
            drone->flags |= drone_flag_attacking;
            drone->flags &= ~drone_flag_retreat;
            drone->reaction_time = game_clock_time + 3000;
        }
        return;
    }
    // Once the hold-off ends, the fresh 2,000 ticks let press_attack judge the range before it
    // reconsiders the target.
    if (drone->flags & drone_flag_retreat) {
        if (time_passed(drone->reaction_time)) {
            drone->reaction_time = game_clock_time + 2000;
            drone->flags &= ~drone_flag_retreat;
        }
        return;
    }
    press_attack(drone, break_off);
}

// ---- Artillery, air-defence vehicles and ships ----------------------------------------------------

void artillery_drone_aquire_target(drone_record* drone)
{
    const int32_t type = get_effective_task_type(drone);
    const waypoint_record* w = drone->current_waypoint;
    switch (type) {
    // Type 10 fires at its waypoint: the point is designated once and then kept, and the first
    // shot waits for the drone's start time.
    case 10:
        if (drone->target || !w)
            return;
        {
            const int32_t point[3] = {w->x, w->y, w->z};
            drone->target = designate_fixed_point_target(point);
        }
        get_drone_weapon_type(drone);
        set_drone_next_fire_time(drone, drone->start_time);
        return;
    case 11:
        return;
    case 16: {
        if (!w)
            return;
        // Picks a sector at random among the 3 x 3 around the waypoint and pulls it back onto the
        // map. At sector 0 the offsets -1 and 0 both give 0, so the edge comes up twice as often
        // as its neighbour. This target is chosen anew on each call.
        int32_t sx = (w->x >> sector_shift) + rand() % 3 - 1;
        int32_t sy = (w->y >> sector_shift) + rand() % 3 - 1;
        sx = sx < 0 ? 0 : sx > war_model_sectors - 1 ? war_model_sectors - 1 : sx;
        sy = sy < 0 ? 0 : sy > war_model_sectors - 1 ? war_model_sectors - 1 : sy;
        const vec3d at = drone_at(drone);
        drone->target = get_random_ground_target_in_sector(&at, sx, sy, opposing_side(drone));
        return;
    }
    default:
        fatal_for_drone(drone, "Drone with task type %d, caught masquerading as artillery", __LINE__, type, 0);
        return;
    }
}

// A battery's radar-guided launchers see through the battery's radar, its first drone: while
// that radar is dead they search nothing.
static bool battery_radar_lost(const drone_record* drone)
{
    if (get_effective_task_type(drone) != artillery_air_defence || !drone->task)
        return false;
    // The weapon is looked up by the drone's shape, and only a radar-guided one depends on the
    // battery's radar.
    const int32_t weapon = get_drone_header_main_weapon_type(get_drone_object_number(drone));
    if (weapon <= 0 || weapon >= weapon_name_count || weapons_data[weapon].seeker != radar_guidance)
        return false;
    const drone_record* radar = drone->task->first_drone;
    // The radar does not count as lost to itself, and a battery whose first drone is not a radar
    // is never blinded this way.
    return radar && radar != drone && object_is_radar(get_drone_object_number(radar)) && radar->dead;
}

void drone_aquire_air_target(drone_record* drone)
{
    // A reach of zero marks a drone that cannot fire at aircraft.
    const int32_t reach = drone->weapon_ranges[range_air_max];
    if (reach == 0)
        return;
    const vec3d at = drone_at(drone);
    target_handle* previous = drone->target;
    if (previous) {
        // A held target is kept out to one and a half times the reach, while a new one must be
        // inside it. With a reach of 20,000 it is dropped beyond 30,000, which stops a target at
        // the edge from being lost and found by turns.
        const int64_t keep = int64_t{reach} * 3 / 2;
        if (target_in_sector_range(previous, &at, keep > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(keep)))
            return;
        drone_release_target(drone);
    }
    // Tested after the held target, so a battery that loses its radar keeps a target still in
    // range but finds no new one.
    if (battery_radar_lost(drone))
        return;
    drone->target = get_random_air_target_in_range(&at, opposing_side(drone), drone->weapon_ranges[range_air_min],
                                                   smaller(drone->attention_level, reach));
    // A target dropped above and found again at once is not announced as new.
    if (drone->target && drone->target != previous) {
        get_drone_weapon_type(drone);
        announce_new_target(drone);
    }
}

// ---- Tasks --------------------------------------------------------------------------------------------

drone_record* get_random_drone_in_task(task_record* task)
{
    // Picks the k-th living drone, counting each drone of the task and then its members. With
    // three alive and a random value of 7, k is 7 % 3 + 1 = 2. An empty or dead task gives none,
    // which also avoids dividing by zero.
    if (!task || task->live_count <= 0)
        return nullptr;
    int32_t k = war_model_random() % task->live_count + 1;
    for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
        // The count goes down for living drones only, because the dead test comes first. Members
        // are still visited when the drone that leads them is dead.
        if (!d->dead && --k == 0)
            return d;
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
            if (!m->dead && --k == 0)
                return m;
    }
    // Reached when live_count is higher than the number of living drones found, so callers must
    // accept null.
    return nullptr;
}

} // namespace skarn
