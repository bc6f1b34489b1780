// source/drone/drone_weapons.cpp
#include "source/drone/drone_weapons.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/fragment.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/wrecks.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/viewmode.h"
#include "source/avionics/cameras.h"
#include "source/calllog.h"
#include "source/drone/air_combat.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/visual.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Gives a drone its weapons and works them until it dies. Set-up fills five slots from the header
// tables, then derives air and ground ranges from the loaded slots; those ranges and the
// classification of the target decide which slot is current. Load and fire-time accessors act on
// that current slot, so a weapon must be chosen before they are read, as make_drone_fire does.
// Firing uses up the slot, sets its next tick or recounts the supply, and tells the victim, whose
// notice functions may release decoys, retreat or take the attacker as target. Round-destroyed
// notices free the handles and last_round for the next release.
int32_t ewr_warning_time, bandit_warning_time, ships_attacked_time;
// Latch for the BOMBS AWAY message: set at the first laser bomb of a run and cleared when the aim
// leaves the release window, so several bombs in one run announce themselves once.
int32_t mess_displayed;
int32_t old_designation, designate_message_time;

static const char weapons_path[] = "\\source\\drone\\drone_weapons";

// Weapon types the rules name.
enum : int32_t {
    weapon_flare = 7,
    weapon_chaff = 8,
    weapon_gun = 21,
    weapon_aim9m = 23,
    weapon_amraam = 24,
    weapon_bomb = 66,
    weapon_laser_bomb = 67,
};
constexpr int32_t carrier_shape = 1250;
// Serves as a range nothing exceeds, as a fire tick that is not reached in play and as an impact
// time for a round that stands still.
constexpr int32_t no_range = 0x7FFFFFFF;
constexpr int32_t radio_forced = 0, radio_channel = 1;

static const weapon_record no_weapon{};

// An empty slot has type 0, and any type outside the table gets the all-zero record too, so
// callers may look up a slot without checking it first. Its zero ranges admit no distance and its
// zero category and seeker match none of the rules below.
static const weapon_record& data_of(int32_t type)
{
    return type > 0 && type < weapon_name_count ? weapons_data[type] : no_weapon;
}

// Accepts null, which lets callers pass the result of a handle-to-drone lookup straight in.
static bool is_aircraft(const drone_record* drone)
{
    return drone && (drone->drone_class == 1 || drone->drone_class == 2);
}

static bool is_missile(int32_t type)
{
    return type == weapon_aim9m || type == weapon_amraam;
}

// Load alone decides: a slot that has been fired empty keeps its weapon_type, so a non-zero type
// does not mean there is something to shoot.
static bool loaded(const drone_record* drone, int32_t slot)
{
    return drone->weapon_slots[slot].load > 0;
}

static bool in_player_task(const drone_record* drone)
{
    return user_drone && drone->task && drone->task == user_drone->task;
}

static bool is_wingman(const drone_record* drone)
{
    return drone != user_drone && in_player_task(drone);
}

// The test against 4 also rejects the 255 of an unarmed drone, so the accessors that index
// weapon_slots after this check stay inside the array.
static bool has_chosen_weapon(const drone_record* drone)
{
    return (drone->flags & drone_flag_armed) && drone->current_weapon_slot <= 4;
}

static int32_t target_range_3d(drone_record* drone)
{
    int32_t at[3];
    get_target_position(drone->target, at);
    return get_approx_3d_range(at[0] - drone->position.x, at[1] - drone->position.y, at[2] - drone->position.z);
}

// Both limits are excluded. With a minimum of 1000 and a maximum of 5000, distances 1001 to 4999
// pass while 1000 and 5000 do not.
static bool strictly_inside(int32_t r, const weapon_record& w)
{
    return w.min_range < r && r < w.max_range;
}

// Slot and type must change together, since the load comes from the slot while the weapon to
// launch comes from the type.
static void choose_slot(drone_record* drone, int32_t slot)
{
    drone->current_weapon_slot = static_cast<uint8_t>(slot);
    drone->current_weapon_type = drone->weapon_slots[slot].weapon_type;
}

// Leaves the armed flag set: type 0 makes drone_can_fire refuse for now, but the next call to
// get_drone_weapon_type may still choose a weapon once the target is in range.
static void choose_none(drone_record* drone)
{
    drone->current_weapon_slot = 0;
    drone->current_weapon_type = 0;
}

// Slot 255 with the armed flag clear shuts off the load and fire-time accessors, which then answer
// 0 rounds and an unreachable fire tick.
static void make_unarmed(drone_record* drone)
{
    drone->current_weapon_type = 0;
    drone->current_weapon_slot = 255;
    drone->flags &= ~(drone_flag_armed | drone_flag_one_weapon);
}

// ---- Set-up ----------------------------------------------------------------------------------------

void initialise_drone_weapons(drone_record* drone)
{
    drone->weapon_bytes = 0;
    drone->weapon_byte = 0;
    drone->reaction_time = 0;
    std::memset(&drone->own_handle, 0, sizeof(drone->own_handle));
    drone->own_handle.type = target_kind_mobile_object;
    // The handle points into this very record, so a record copied to another address needs its own
    // handle pointed at the new object.
    drone->own_handle.object = &drone->object;
    drone->target = nullptr;
    // The decoy handles are heap blocks and are dropped here without being freed, so a record that
    // still owns some must have them released first.
    drone->chaff_decoy = nullptr;
    drone->flare_decoy = nullptr;
    drone->last_round = nullptr;
    drone->attention_level = 0;
    drone->dead = 0;
    drone->current_weapon_type = 0;
    std::memset(drone->weapon_ranges, 0, sizeof(drone->weapon_ranges));
    std::memset(drone->weapon_slots, 0, sizeof(drone->weapon_slots));
    drone->current_weapon_slot = 255;
    drone->flags &= ~(drone_flag_attacking | drone_flag_bombs_gone | drone_flag_armed | drone_flag_one_weapon);
    // Both kinds start as usable because compute_ranges can only take a bit away. A bit left clear
    // here would hold that kind's ranges at 0 whatever the slots carried.
    drone->flags |= drone_flag_has_air_weapons | drone_flag_has_ground_weapons;
}

// The task type whose wingman table shape 453 takes.
static int32_t wingman_table_type(const drone_record* drone)
{
    // Without a player's drone the drone's own task decides. Otherwise the drone's own task type
    // comes first and the player's task type is the fallback, so wingmen are armed for the
    // player's mission and not for their own record's task.
    if (!user_drone)
        return drone->task ? drone->task->task_type : 0;
    if (drone->drone_task_type)
        return drone->drone_task_type;
    return user_drone->task ? user_drone->task->task_type : 0;
}

static void compute_ranges(drone_record* drone);

// Loads the slots, settles the armed and one-weapon flags, then derives the ranges. A table entry
// of 0 leaves its slot as it was, so the slots begin empty only if initialise_drone_weapons ran
// before.
void initialise_drone_specific_weapons(drone_record* drone)
{
    const int32_t shape = get_drone_object_number(drone);
    const bool wingman = shape == wingman_shape;
    const int32_t type = wingman ? wingman_table_type(drone) : get_effective_task_type(drone);

    // 1-2. The slots from the tables.
    int32_t weapons = 0, last = 0;
    for (int32_t s = 0; s < 5; s++) {
        drone_weapon_slot& slot = drone->weapon_slots[s];
        int32_t t = wingman ? get_drone_header_weapon_type_in_task(shape, s, type) : get_drone_header_weapon_type(shape, s);
        if (!t)
            continue;
        slot.weapon_type = t;
        slot.load = wingman ? get_drone_header_weapon_initial_load_in_task(shape, s, type)
                            : get_drone_header_weapon_initial_load(shape, s);
        weapons++;
        last = s;
    }
    // 3. Laser-guided bombers carry ten bombs.
    if (type == 18) {
        if (!drone->weapon_slots[1].weapon_type) {
            weapons++;
            last = 1;
        }
        drone->weapon_slots[1].load = 10;
    }
    // 4-5.
    if (weapons == 0) {
        make_unarmed(drone);
    } else if (weapons == 1) {
        drone->flags |= drone_flag_armed | drone_flag_one_weapon;
        choose_slot(drone, last);
    } else {
        drone->flags |= drone_flag_armed;
        drone->flags &= ~drone_flag_one_weapon;
        // With several weapons slot 0 is merely a starting value; get_drone_weapon_type picks the
        // real one when there is a target.
        drone->current_weapon_slot = 0;
    }
    // Comes after the count so that the ban wins over whatever the tables supplied. The loads stay
    // in the slots.
    if (drone->flags & drone_flag_not_allowed_to_fire)
        make_unarmed(drone);
    // 6-7.
    if (wingman)
        drone->current_weapon_type = get_drone_header_weapon_type_in_task(shape, 0, type);
    // Must come last, because the ranges are read from the loads and types written above.
    compute_ranges(drone);
}

void reinitialise_wingmen_drones()
{
    note_call("reinitialise_wingmen_drones");
    if (!user_drone) {
        // A networked game's session hands the player's drone over after the flight's set-up.
        if (qlnet_game == 0)
            debug_log_fatal_long("%s", weapons_path, __LINE__, "no user drone set!!");
        return;
    }
    // The walk starts at the drone after the player's, so the player's own slots are not the
    // starting point of the reload.
    for (drone_record* d = get_next_drone(user_drone); d; d = get_next_drone(d)) {
        initialise_drone_specific_weapons(d);
        d->flags &= ~(drone_flag_laser_designated | drone_flag_retreat);
    }
}

void set_up_wingmen_weapons()
{
    // The types and loads correspond by position: 512 rounds of weapon 21, 4 of 33, 4 of 24, 6 of
    // 28 and 2 of 40.
    set_drone_weapon_types(1232, weapon_gun, 33, weapon_amraam, 28, 40);
    set_drone_weapon_loads(1232, 512, 4, 4, 6, 2);
}

// Recounts the loaded slots, normally after the current one has run out. No rounds at all disarms
// the drone, one loaded slot is selected at once, and with two or more the current slot is left
// for the next choice by target.
void check_drone_weapon_supply(drone_record* drone)
{
    int32_t count = 0, slot = 0;
    for (int32_t s = 0; s < 5; s++)
        if (loaded(drone, s)) {
            count++;
            slot = s;
        }
    if (count == 0) {
        make_unarmed(drone);
    } else {
        drone->flags |= drone_flag_armed;
        if (count == 1) {
            drone->flags |= drone_flag_one_weapon;
            choose_slot(drone, slot);
        } else {
            drone->flags &= ~drone_flag_one_weapon;
        }
    }
    if (drone->flags & drone_flag_not_allowed_to_fire)
        make_unarmed(drone);

    if (get_drone_object_number(drone) == wingman_shape) {
        // For the wingman shape any loaded category 6 weapon in slots 1 to 4 counts as bombs left;
        // slot 0 is not looked at.
        bool bombs = false;
        for (int32_t s = 1; s < 5; s++)
            bombs = bombs || (loaded(drone, s) && data_of(drone->weapon_slots[s].weapon_type).category == 6);
        if (!bombs)
            drone->flags |= drone_flag_bombs_gone;
    } else {
        // Other shapes keep their bombs in slot 1. The flag is set here but not cleared, and once
        // set the bombing task types stop insisting on bombs and choose by range.
        int32_t t = drone->weapon_slots[1].weapon_type;
        if ((t == weapon_bomb || t == weapon_laser_bomb) && !loaded(drone, 1))
            drone->flags |= drone_flag_bombs_gone;
    }
    compute_ranges(drone);
}

// ---- Ranges ------------------------------------------------------------------------------------------

// A range pair found from the loaded slots; found stays false when no slot counts.
struct range_pair {
    bool found = false;
    int32_t value = 0;
};

static void take_larger(range_pair& p, int32_t v)
{
    p.value = p.found && p.value >= v ? p.value : v;
    p.found = true;
}

// The found flag makes the first value count whatever it is. Comparing against the initial 0
// instead would pin every minimum at 0: for 800 then 500 the result is 500.
static void take_smaller(range_pair& p, int32_t v)
{
    p.value = p.found && p.value <= v ? p.value : v;
    p.found = true;
}

// Shape 453: the gun (weapon 21's data) while slot 0 holds rounds and the loaded slots 1-4 of
// the kind asked for (missiles for air, everything else for ground).
static range_pair wingman_range(drone_record* drone, bool air, bool maximum)
{
    range_pair p;
    auto take = [&](int32_t v) { maximum ? take_larger(p, v) : take_smaller(p, v); };
    // The gun counts towards air and ground alike, so a wingman with rounds in slot 0 has both
    // kinds usable even with slots 1 to 4 empty.
    if (loaded(drone, 0))
        take(maximum ? data_of(weapon_gun).max_range : data_of(weapon_gun).min_range);
    for (int32_t s = 1; s < 5; s++) {
        int32_t t = drone->weapon_slots[s].weapon_type;
        // One comparison serves both kinds. With weapons 23 and 66 loaded, an air query takes 23
        // and a ground query takes 66.
        if (loaded(drone, s) && is_missile(t) == air)
            take(maximum ? data_of(t).max_range : data_of(t).min_range);
    }
    return p;
}

static range_pair other_air_max(drone_record* drone)
{
    range_pair p;
    // Stops at the highest loaded slot, while the minimum below stops at the lowest. With slots 2
    // and 4 loaded, the maximum comes from 4 and the minimum from 2. Slot 1 is a ground slot and
    // takes no part.
    for (int32_t s = 4; s >= 2; s--)
        if (loaded(drone, s)) {
            take_larger(p, data_of(drone->weapon_slots[s].weapon_type).max_range);
            break;
        }
    if (loaded(drone, 0))
        take_larger(p, data_of(drone->weapon_slots[0].weapon_type).max_range);
    return p;
}

static range_pair other_air_min(drone_record* drone)
{
    range_pair p;
    for (int32_t s = 2; s <= 4; s++) {
        // A slot that has a type but no rounds is passed over and the walk goes on; only a slot
        // without a type ends it.
        int32_t t = drone->weapon_slots[s].weapon_type;
        if (!t) {
            // An empty slot ends the walk with nothing in range.
            take_smaller(p, no_range);
            break;
        }
        if (loaded(drone, s)) {
            take_smaller(p, data_of(t).min_range);
            break;
        }
    }
    // A loaded slot 0 overrides the unreachable minimum: if slot 2 has no type and slot 0 has a
    // minimum of 500, the smaller of 0x7FFFFFFF and 500 gives 500.
    if (loaded(drone, 0))
        take_smaller(p, data_of(drone->weapon_slots[0].weapon_type).min_range);
    return p;
}

static range_pair other_ground(drone_record* drone, bool maximum)
{
    range_pair p;
    // Ground ranges of other shapes come from slots 1 and 0 together, so the result spans both
    // weapons and may cover a gap that neither reaches.
    for (int32_t s : {1, 0})
        if (loaded(drone, s)) {
            const weapon_record& w = data_of(drone->weapon_slots[s].weapon_type);
            maximum ? take_larger(p, w.max_range) : take_smaller(p, w.min_range);
        }
    return p;
}

static range_pair range_of(drone_record* drone, int32_t which)
{
    const bool wingman = get_drone_object_number(drone) == wingman_shape;
    switch (which) {
    case range_air_max:
        return wingman ? wingman_range(drone, true, true) : other_air_max(drone);
    case range_air_min:
        return wingman ? wingman_range(drone, true, false) : other_air_min(drone);
    case range_ground_max:
        return wingman ? wingman_range(drone, false, true) : other_ground(drone, true);
    default:
        return wingman ? wingman_range(drone, false, false) : other_ground(drone, false);
    }
}

// A maximum with no loaded slot behind it leaves the kind unusable: its flag bit goes and both
// of its ranges read 0. A drone whose bit is already clear keeps 0.
static int32_t usable_range(drone_record* drone, int32_t which)
{
    const bool air = which == range_air_max || which == range_air_min;
    const uint32_t bit = air ? drone_flag_has_air_weapons : drone_flag_has_ground_weapons;
    // The flag is tested before the slots, so a kind once ruled out reads 0 even if a slot is
    // loaded again later.
    if (!(drone->flags & bit))
        return 0;
    range_pair p = range_of(drone, which);
    return p.found ? p.value : 0;
}

int32_t calculate_drone_air_weapon_max_range(drone_record* drone) { return usable_range(drone, range_air_max); }
int32_t calculate_drone_air_weapon_min_range(drone_record* drone) { return usable_range(drone, range_air_min); }
int32_t calculate_drone_ground_weapon_max_range(drone_record* drone) { return usable_range(drone, range_ground_max); }
int32_t calculate_drone_ground_weapon_min_range(drone_record* drone) { return usable_range(drone, range_ground_min); }

static void compute_pair(drone_record* drone, int32_t max_index, int32_t min_index, uint32_t bit)
{
    // The bit has to go before the two reads below. With nothing loaded and no type in slot 2, the
    // air minimum alone would be found as 0x7FFFFFFF; with the bit cleared both ranges read 0.
    if ((drone->flags & bit) && !range_of(drone, max_index).found)
        drone->flags &= ~bit;
    drone->weapon_ranges[max_index] = usable_range(drone, max_index);
    drone->weapon_ranges[min_index] = usable_range(drone, min_index);
}

static void compute_ranges(drone_record* drone)
{
    compute_pair(drone, range_air_max, range_air_min, drone_flag_has_air_weapons);
    compute_pair(drone, range_ground_max, range_ground_min, drone_flag_has_ground_weapons);
}

// ---- Choice ------------------------------------------------------------------------------------------

static bool bombing(const drone_record* drone, int32_t type)
{
    // Task types 13, 14 and 18 are the ones that drop bombs, and they count as bombing only until
    // drone_flag_bombs_gone is set.
    return !(drone->flags & drone_flag_bombs_gone) && (type == 13 || type == 14 || type == 18);
}

// Picks the slot for a ground target from the 3D distance and the task type. Outcomes differ when
// nothing fits: a wingman falls back to slot 0, other shapes with two loaded weapons get none, and
// a drone with one loaded weapon keeps it at any distance.
void set_best_ground_weapon_for_target(drone_record* drone)
{
    if (!(drone->flags & drone_flag_has_ground_weapons) || !drone->target) {
        choose_none(drone);
        return;
    }
    const int32_t r = target_range_3d(drone);
    const int32_t type = get_effective_task_type(drone);
    if (get_drone_object_number(drone) == wingman_shape) {
        int32_t chosen = 0;
        // Counting down and overwriting means the lowest matching slot wins: if 2 and 4 both fit,
        // 2 is chosen.
        for (int32_t s = 4; s >= 1; s--) {
            if (!loaded(drone, s))
                continue;
            int32_t t = drone->weapon_slots[s].weapon_type;
            const weapon_record& w = data_of(t);
            // While bombing, a bomb is taken at any distance. Otherwise both missiles and bombs
            // are excluded and the distance must lie inside the weapon's limits.
            if (bombing(drone, type) ? w.category == 6 : !is_missile(t) && w.category != 6 && strictly_inside(r, w))
                chosen = s;
        }
        choose_slot(drone, chosen);
        return;
    }
    // Until the bombs are gone these two types hold slot 1 without a range test; the release point
    // is not decided here.
    if ((type == 13 || type == 14) && !(drone->flags & drone_flag_bombs_gone)) {
        choose_slot(drone, 1);
        return;
    }
    if (!(drone->flags & drone_flag_one_weapon) && loaded(drone, 0) && loaded(drone, 1)) {
        // Slot 0 has priority over slot 1 wherever both would reach.
        if (strictly_inside(r, data_of(drone->weapon_slots[0].weapon_type))) {
            choose_slot(drone, 0);
            return;
        }
        // The limits for slot 1 are those of weapon 67 for task type 18 and of the header table's
        // slot 1 weapon for the rest, not of the type held in the slot.
        int32_t window = type == 18 ? weapon_laser_bomb : get_drone_header_weapon_type(get_drone_object_number(drone), 1);
        if (strictly_inside(r, data_of(window)))
            choose_slot(drone, 1);
        else
            choose_none(drone);
        return;
    }
    choose_slot(drone, loaded(drone, 1) ? 1 : 0);
}

// Picks the slot for an air target. As the loop runs downwards the lowest fitting slot wins, and
// slot 0 beats them all when it is loaded and in range. Slot 0 is also the result when nothing
// fits.
void set_best_air_weapon_for_target(drone_record* drone)
{
    if (!(drone->flags & drone_flag_has_air_weapons) || !drone->target) {
        choose_none(drone);
        return;
    }
    const int32_t r = target_range_3d(drone);
    const bool wingman = get_drone_object_number(drone) == wingman_shape;
    int32_t chosen = 0;
    // Slot 1 is searched only for the wingman shape, where it may hold a missile; for other shapes
    // it is the ground slot.
    for (int32_t s = 4; s >= (wingman ? 1 : 2); s--) {
        int32_t t = drone->weapon_slots[s].weapon_type;
        if (loaded(drone, s) && (!wingman || is_missile(t)) && strictly_inside(r, data_of(t)))
            chosen = s;
    }
    if (loaded(drone, 0) && strictly_inside(r, data_of(drone->weapon_slots[0].weapon_type)))
        chosen = 0;
    choose_slot(drone, chosen);
}

// Not a plain getter: unless the drone has a single weapon, it chooses anew and changes the
// current slot. Call it before reading load or fire time, which would otherwise refer to the
// weapon chosen for an earlier target or distance.
int32_t get_drone_weapon_type(drone_record* drone)
{
    if (!(drone->flags & drone_flag_armed) || !drone->target)
        return 0;
    if (drone->flags & drone_flag_one_weapon)
        return drone->current_weapon_type;
    int32_t c = get_target_classification(drone->target);
    if (c == 1)
        set_best_ground_weapon_for_target(drone);
    else if (c == 2)
        set_best_air_weapon_for_target(drone);
    else
        debug_log_fatal_long("Drone doesn't know what weapon to use for a target of classification %d", weapons_path,
                             __LINE__, c);
    return drone->current_weapon_type;
}

int32_t get_drone_weapon_load(drone_record* drone)
{
    return has_chosen_weapon(drone) ? drone->weapon_slots[drone->current_weapon_slot].load : 0;
}

void set_drone_weapon_load(drone_record* drone, int32_t load)
{
    if (has_chosen_weapon(drone))
        drone->weapon_slots[drone->current_weapon_slot].load = load;
}

int32_t get_drone_next_fire_time(drone_record* drone)
{
    // A drone with nothing chosen gets a tick the clock does not reach, so the time test in
    // drone_can_fire turns it down.
    return has_chosen_weapon(drone) ? drone->weapon_slots[drone->current_weapon_slot].next_fire_time : no_range;
}

void set_drone_next_fire_time(drone_record* drone, int32_t tick)
{
    if (has_chosen_weapon(drone))
        drone->weapon_slots[drone->current_weapon_slot].next_fire_time = tick;
}

// Takes one round from the current slot and returns what is left. A result of 0 may also mean that
// nothing is chosen, the slot was already empty or the round was not charged, so read the load
// itself to learn whether the slot is empty.
int32_t decrement_drone_weapon_load(drone_record* drone)
{
    if (!has_chosen_weapon(drone))
        return 0;
    drone_weapon_slot& slot = drone->weapon_slots[drone->current_weapon_slot];
    // While game_flow is 1 only category 2 weapons use up their load.
    if (game_flow == 1 && data_of(slot.weapon_type).category != 2)
        return 0;
    if (slot.load <= 0)
        return 0;
    return --slot.load;
}

// Gives the range of the whole kind that suits the target, as stored by compute_ranges, not that
// of the current weapon. No target, or one that is neither ground (1) nor air (2), gives 0.
int32_t get_drone_weapon_max_range(drone_record* drone)
{
    int32_t c = drone->target ? get_target_classification(drone->target) : 0;
    return c == 1 ? drone->weapon_ranges[range_ground_max] : c == 2 ? drone->weapon_ranges[range_air_max] : 0;
}

int32_t get_drone_weapon_min_range(drone_record* drone)
{
    int32_t c = drone->target ? get_target_classification(drone->target) : 0;
    return c == 1 ? drone->weapon_ranges[range_ground_min] : c == 2 ? drone->weapon_ranges[range_air_min] : 0;
}

target_handle* get_drone_as_target(drone_record* drone) { return &drone->own_handle; }
target_handle* get_drone_target(drone_record* drone) { return drone->target; }

int32_t drone_has_radar(drone_record* drone)
{
    if (is_aircraft(drone))
        return 1;
    return object_is_radar(get_drone_object_number(drone)) && !drone->dead ? 1 : 0;
}

// ---- Firing ------------------------------------------------------------------------------------------

int32_t drone_can_fire(drone_record* drone, int32_t weapon)
{
    if (!drone->target || weapon == 0)
        return 0;
    // Time and load come from the current slot, not from the weapon argument, so the caller must
    // have just chosen that weapon.
    if (game_clock_time < get_drone_next_fire_time(drone))
        return 0;
    if (get_drone_weapon_load(drone) <= 0)
        return 0;
    if (drone->target->type == target_kind_none)
        return 0;
    if (get_effective_task_type(drone) == 15 && drone->target->type == target_kind_fixed_point)
        return 0;
    const weapon_record& w = data_of(weapon);
    // Category 3 weapons are held back during a hard manoeuvre; other categories may still fire.
    if (w.category == 3 && (drone->flags & drone_flag_hard_manoeuvre))
        return 0;
    // Seeker 3, the kind that drones answer with flares, cannot be used under cloud cover 2 or 3.
    int32_t cover = game_visual_config.cloud_cover;
    if (w.seeker == 3 && (cover == 2 || cover == 3))
        return 0;
    return 1;
}

static vec3d drone_point(const drone_record* drone)
{
    return {drone->position.x, drone->position.y, drone->position.z};
}

// The ballistic pair: the aim point led along a moving target's track by the round's flight time.
static void fire_ballistic(drone_record* drone, int32_t weapon)
{
    int32_t at[3];
    get_target_position(drone->target, at);
    const int32_t speed = get_target_speed(drone->target);
    const int32_t round_speed = data_of(weapon).speed;
    // A positive round speed is needed because it divides below; a fixed or standing target is
    // aimed at directly.
    if (drone->target->type == target_kind_mobile_object && speed > 0 && round_speed > 0) {
        int32_t v[3];
        get_target_heading_vector(drone->target, v);
        // Ticks the round flies, and the target's travel in that time.
        double ticks = static_cast<double>(target_range_3d(drone)) * 200.0 / round_speed;
        // At distance 1,000,000 and round speed 500,000 the flight takes 400 ticks. A target at
        // speed 100,000 travels 200,000 in that time, and a heading component of one half moves
        // the aim by 100,000 on that axis. The flight time uses the present distance and is not
        // refined for the lead.
        double travel = ticks * speed / 200.0;
        for (int32_t i = 0; i < 3; i++) {
            double lead = v[i] / 2147483648.0 * travel;
            // The clamp keeps the floating-point value within what the integer conversion can
            // represent.
            at[i] = static_cast<int32_t>(static_cast<int64_t>(at[i]) + static_cast<int64_t>(std::clamp(lead, -1e9, 1e9)));
        }
    }
    vec3d aim{at[0], at[1], at[2]};
    launch_round(construct_balistic_weapon(weapon, &aim, &drone->own_handle));
    // The second round is aimed 12,800 units, or 50 ft, further along x and y. Unsigned addition
    // lets the coordinate wrap where signed addition would be undefined on overflow.
    aim.x = static_cast<int32_t>(static_cast<uint32_t>(aim.x) + 12800u);
    aim.y = static_cast<int32_t>(static_cast<uint32_t>(aim.y) + 12800u);
    launch_round(construct_balistic_weapon(weapon, &aim, &drone->own_handle));
}

static void fire_pod(drone_record* drone, int32_t weapon)
{
    const weapon_record& w = data_of(weapon);
    int32_t pod = w.round_class == 4 ? w.pod_object : 0;
    for (int32_t i = 0; i < 2; i++)
        launch_round(construct_simple_weapon(weapon, &drone->position, &drone->own_handle, pod, drone));
}

static bool is_laser_bomb(int32_t weapon)
{
    return weapon == 32 || weapon == 35 || weapon == 38 || weapon == weapon_laser_bomb;
}

// Chooses a weapon, checks that it may fire, launches by round class, then settles load, next fire
// time and the victim's notice. Returns 1 only when something was launched; a refused shot costs
// no round and no delay.
int32_t make_drone_fire(drone_record* drone)
{
    // 1.
    const int32_t weapon = get_drone_weapon_type(drone);
    if (!drone_can_fire(drone, weapon))
        return 0;
    // 2.
    const weapon_record& w = data_of(weapon);
    if (w.round_class == 3 || w.round_class == 4 || w.round_class == 5) {
        if (w.round_class == 3)
            fire_ballistic(drone, weapon);
        else
            fire_pod(drone, weapon);
        // These classes launch two rounds, so one is charged here and one with the common charge
        // further down: a load of 6 falls to 4. A load of 1 reaches 0 here and the second charge
        // leaves it there.
        decrement_drone_weapon_load(drone);
    } else if (is_laser_bomb(weapon)) {
        if (!drone_drop_laser_bombs(drone))
            return 0;
    } else {
        // A drone waits for its previous round to end before firing again, unless bit 1 of the
        // weapon's flags allows several in flight. notify_drone_round_destroyed clears last_round
        // and so lifts the wait.
        if (drone->last_round && !(w.flags & 2))
            return 0;
        const drone_shot shot = shoot_at_aircraft(&drone->own_handle, drone->target, weapon, drone);
        drone->last_round = shot.round;
        if (shot.result == shot_not_fired)
            return 0;
        if (shot.result == shot_refused) {
            // Nothing was fired; a drone keeping formation on the player keeps its target.
            if (!(drone->flags & drone_flag_keep_formation))
                drone_release_target(drone);
            return 0;
        }
    }
    // 3.
    if (is_wingman(drone) && w.category == 3)
        play_random_radio_sample(-1, 50, radio_forced, radio_channel);
    // 4. The count of rounds left decides, not decrement's answer: quick start keeps the gun's.
    target_handle* target = drone->target;
    decrement_drone_weapon_load(drone);
    // The delay is drawn for the rounds that remain. When none remain the supply is recounted
    // instead, which may disarm the drone or leave it with its last loaded slot.
    if (get_drone_weapon_load(drone) > 0)
        set_drone_next_fire_time(drone, game_clock_time + fire_randomiser(weapon, get_drone_weapon_load(drone)));
    else
        check_drone_weapon_supply(drone);
    // 5.
    if (target && target->type == target_kind_mobile_object)
        if (drone_record* victim = get_target_as_drone_func(target))
            notify_drone_fired_at(victim, &drone->own_handle);
    return 1;
}

int32_t drone_drop_laser_bombs(drone_record* drone)
{
    if (!drone->target || drone->target->type == target_kind_none)
        return 0;
    constexpr uint32_t seventy_degrees = 835132530u;
    int32_t m[9];
    // 835,132,530 is 70 degrees where the full 32-bit range is one turn. Lowering the pitch by it
    // turns the forward row of the matrix, elements 3 to 5, into the line of release.
    get_transformation_matrix(drone->heading, drone->pitch - seventy_degrees, drone->roll, m);
    vec3d forward{m[3], m[4], m[5]};
    int32_t at[3];
    get_target_position(drone->target, at);
    // Unsigned subtraction makes a coordinate difference wrap instead of overflowing a signed
    // value.
    vec3d to_target{static_cast<int32_t>(static_cast<uint32_t>(at[0]) - static_cast<uint32_t>(drone->position.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(at[1]) - static_cast<uint32_t>(drone->position.y)),
                    static_cast<int32_t>(static_cast<uint32_t>(at[2]) - static_cast<uint32_t>(drone->position.z))};
    get_3d_normalised_unit_vector(&to_target);
    binary_angle dh = 0, dp = 0;
    calculate_angles_between_3d_vectors(&to_target, &forward, &dh, &dp);
    const weapon_record& lgb = data_of(weapon_laser_bomb);
    double window = lgb.round_class == 3 || lgb.round_class == 4 ? 0.0 : 0.4 * lgb.spread;
    // The signed cast makes an angle just below zero small: 0xFFFFFFFF reads as -1 and not as
    // almost a full turn. Taking the absolute value as a double also copes with the most negative
    // integer.
    if (std::abs(static_cast<double>(static_cast<int32_t>(dh))) > window ||
        std::abs(static_cast<double>(static_cast<int32_t>(dp))) > window) {
        mess_displayed = 0;
        return 0;
    }
    if (!get_laser_designation_state())
        return 0;
    // The drone launches; the player's laser designates.
    weapon_round* round = construct_guided_weapon(weapon_laser_bomb, &drone->position,
                                                  user_drone ? &user_drone->own_handle : nullptr, &drone->own_handle,
                                                  drone->target, drone);
    drone->last_round = round;
    if (!round)
        return 0;
    launch_round(round);
    if (!mess_displayed) {
        play_radio_effect(158);
        add_comms_panel_message("BOMBS AWAY", 2, 400);
        mess_displayed = 1;
    }
    remove_a_flame(round);
    return 1;
}

void init_laser_bomb_data()
{
    note_call("init_laser_bomb_data");
    mess_displayed = 0;
    old_designation = 0;
    designate_message_time = 0;
}

// ---- Decoys ------------------------------------------------------------------------------------------

static bool may_release_decoy(const drone_record* drone, int32_t next_time)
{
    // The class test also protects other records: for humans next_chaff_time shares its storage
    // with the class_record pointer, and drone_do_chaff would overwrite it.
    return is_aircraft(drone) && drone->position.z > 0 && game_clock_time >= next_time;
}

int32_t make_drone_chaff(drone_record* drone)
{
    if (!may_release_decoy(drone, drone->next_chaff_time))
        return 0;
    drone_do_chaff(drone);
    return 1;
}

int32_t make_drone_flare(drone_record* drone)
{
    if (!may_release_decoy(drone, drone->next_flare_time))
        return 0;
    drone_do_flare(drone);
    return 1;
}

// Launches the decoy round from the viewpoint and points the drone's decoy handle at it,
// allocating the handle on first use; free_drone frees it.
static void release_decoy(drone_record* drone, int32_t weapon, const viewpoint* from, target_handle** handle)
{
    const weapon_record& w = data_of(weapon);
    weapon_round* round = launch_round(
        construct_simple_weapon(weapon, from, &drone->own_handle, w.round_class == 4 ? w.pod_object : 0, drone));
    // The block is kept after the decoy ends, with its type set to none, and used again for the
    // next one.
    if (!*handle) {
        *handle = static_cast<target_handle*>(std::calloc(1, sizeof(target_handle)));
        // The round is already flying at this point; without a handle the drone simply does not
        // report it as a decoy.
        if (!*handle)
            return;
    }
    (*handle)->type = target_kind_mobile_object;
    (*handle)->classification = 0;
    (*handle)->object = round ? &round->instance : nullptr;
}

void drone_do_chaff(drone_record* drone)
{
    // About 16 ft behind the drone along its forward axis.
    viewpoint from = drone->position;
    // The matrix holds Q31 fractions, so the product needs 64 bits before the shift. A forward
    // component of 0x7FFFFFFF gives 4199 units, a component of zero gives none.
    from.x = static_cast<int32_t>(from.x - ((int64_t{4200} * drone->position.matrix[3]) >> 31));
    from.y = static_cast<int32_t>(from.y - ((int64_t{4200} * drone->position.matrix[4]) >> 31));
    from.z = static_cast<int32_t>(from.z - ((int64_t{4200} * drone->position.matrix[5]) >> 31));
    release_decoy(drone, weapon_chaff, &from, &drone->chaff_decoy);
    drone->next_chaff_time = game_clock_time + data_of(weapon_chaff).fire_interval;
}

void drone_do_flare(drone_record* drone)
{
    viewpoint from = drone->position;
    // Steps of 256 units are one foot, so x and y shift by -10 to +9 ft and z by -5 to +4 ft.
    int32_t dx = (skarn::rand() % 20) * 256 - 2560;
    int32_t dy = (skarn::rand() % 20) * 256 - 2560;
    int32_t dz = (skarn::rand() % 10) * 256 - 1280;
    from.x = static_cast<int32_t>(static_cast<uint32_t>(from.x) + static_cast<uint32_t>(dx));
    from.y = static_cast<int32_t>(static_cast<uint32_t>(from.y) + static_cast<uint32_t>(dy));
    from.z = static_cast<int32_t>(static_cast<uint32_t>(from.z) + static_cast<uint32_t>(dz));
    release_decoy(drone, weapon_flare, &from, &drone->flare_decoy);
    drone->next_flare_time = game_clock_time + data_of(weapon_flare).fire_interval;
}

static int32_t decoy_live(const target_handle* handle, int32_t next_time, int32_t weapon)
{
    if (!handle || handle->type == target_kind_none)
        return 0;
    // next_time already lies one fire interval after the release, so the decoy counts for two
    // intervals plus 1000 ticks. Released at tick 5000 with an interval of 100, it has a next_time
    // of 5100 and counts up to 6200. The 64-bit sum cannot overflow.
    int64_t until = int64_t{next_time} + data_of(weapon).fire_interval + 1000;
    return game_clock_time <= until ? 1 : 0;
}

int32_t get_drone_chaffed(drone_record* drone)
{
    return decoy_live(drone->chaff_decoy, drone->next_chaff_time, weapon_chaff);
}

int32_t get_drone_flared(drone_record* drone)
{
    return decoy_live(drone->flare_decoy, drone->next_flare_time, weapon_flare);
}

// Depends only on the handle's type, not on the time limit of get_drone_chaffed, and gives null
// once the round's end has been notified.
target_handle* get_chaff_as_target(drone_record* drone)
{
    return drone->chaff_decoy && drone->chaff_decoy->type != target_kind_none ? drone->chaff_decoy : nullptr;
}

target_handle* get_flare_as_target(drone_record* drone)
{
    return drone->flare_decoy && drone->flare_decoy->type != target_kind_none ? drone->flare_decoy : nullptr;
}

// ---- Notices ------------------------------------------------------------------------------------------

static void call_sign_radio(drone_record* drone, int32_t list)
{
    play_random_radio_sample(get_wingman_id_sample(drone), list, radio_forced, radio_channel);
}

// The player's drone is merely informed. Others act when the round was not launched by a drone
// with a network player number and is close enough: they release the decoy that fits the seeker
// and, if one went out, retreat.
void notify_drone_missile_locked(drone_record* drone, weapon_round* round)
{
    if (!drone || !round)
        return;
    // 1. Seconds to impact; a round that does not move never arrives.
    int32_t range = get_3d_range(round->viewpoint.x - drone->position.x, round->viewpoint.y - drone->position.y,
                                 round->viewpoint.z - drone->position.z);
    // Whole seconds, rounded down: at speed 500,000 a range of 3,000,000 gives 6, and so does
    // anything below 3,500,000, so a drone reacts up to just under seven seconds from impact.
    int32_t t = round->speed > 0 ? range / round->speed : no_range;
    drone_record* launcher = get_target_as_drone_func(round->launcher);
    // 2-4.
    if (is_wingman(drone) && is_aircraft(launcher))
        play_random_radio_sample(-1, 23, radio_forced, radio_channel);
    if (drone == user_drone) {
        notify_user_missile_locked(round, t);
        return;
    }
    if (launcher && qln_get_number_from_drone(launcher) != -1)
        return;
    // 5-6.
    if (t > 6)
        return;
    drone->flag_byte |= 1;
    int32_t seeker = data_of(round->type).seeker;
    int32_t released = 0;
    if (seeker == 2)
        released = make_drone_chaff(drone);
    else if (seeker == 3)
        released = make_drone_flare(drone);
    else
        return;
    // A drone already retreating keeps its reaction time, so repeated locks do not prolong it.
    if (released && !(drone->flags & drone_flag_retreat)) {
        drone->reaction_time = game_clock_time + 100;
        drone->flags |= drone_flag_retreat;
    }
}

void notify_drone_fired_at(drone_record* drone, target_handle* attacker)
{
    if (!drone)
        return;
    drone_record* by = get_target_as_drone_func(attacker);
    // 1-2.
    if (in_player_task(drone) && is_aircraft(by)) {
        if (drone == user_drone)
            play_random_pilot_sample(42, -1);
        else
            play_random_radio_sample(-1, 24, radio_forced, radio_channel);
    }
    if (drone == user_drone) {
        if (attacker && get_target_classification(attacker) == 1)
            play_random_pilot_sample(43, -1);
        // The player's drone gets sounds but no automatic retreat or target.
        return;
    }
    // 3. Some drones react to being shot at.
    if (drone->drone_class != 7 && !(drone->flags & drone_flag_retreat)) {
        // A drone that has acquired a target is harder to scare off: one chance in 15 against one
        // in 5.
        int32_t odds = (drone->flags & drone_flag_target_acquired) ? 15 : 5;
        if (war_model_random() % odds == 0) {
            // May be undone in the same call, since taking the attacker as target at the end
            // clears the retreat flag.
            drone->flags |= drone_flag_retreat;
            drone->reaction_time = game_clock_time + war_model_random() % 200;
        }
    }
    // 4.
    if (drone->drone_class == 7 && get_drone_side(drone) == 1 && game_clock_time - ships_attacked_time > 60000 &&
        get_weapon_random() % 10 < 2) {
        play_radio_effect(160);
        // Holds the next such call back for more than 60,000 ticks, five minutes at 200 ticks a
        // second.
        ships_attacked_time = game_clock_time;
    }
    // 5.
    aquire_attacker_as_target(drone, attacker);
}

void notify_drone_targeted(drone_record* drone, target_handle* attacker)
{
    if (!drone)
        return;
    drone_record* by = get_target_as_drone_func(attacker);
    if (is_wingman(drone) && is_aircraft(by))
        call_sign_radio(drone, 27);
    if (drone != user_drone) {
        if (!drone->target)
            aquire_attacker_as_target(drone, attacker);
        // Nine out of ten notices to drones other than the player's end here, after the chance to
        // take the attacker as target.
        if (war_model_random() % 10 != 0)
            return;
    }
    if (get_drone_side(drone) != 1 || !attacker)
        return;
    if (get_target_classification(attacker) == 1) {
        if (drone == user_drone && war_model_random() % 10 < 3 && game_clock_time >= ewr_warning_time)
            ewr_warning_time = game_clock_time + 6000;
    } else if (war_model_random() % 10 < 3 && game_clock_time >= bandit_warning_time) {
        bandit_warning_time = game_clock_time + 2000;
    }
}

// Because both overloads take a pointer, a bare nullptr as attacker is ambiguous; the caller has
// to give it a type.
void notify_drone_fired_at(drone_record* drone, drone_record* attacker)
{
    notify_drone_fired_at(drone, attacker ? &attacker->own_handle : nullptr);
}

void notify_drone_targeted(drone_record* drone, drone_record* attacker)
{
    notify_drone_targeted(drone, attacker ? &attacker->own_handle : nullptr);
}

void notify_drone_round_destroyed(drone_record* drone, weapon_round* round)
{
    if (!drone || !round)
        return;
    if (drone == user_drone) {
        notify_destroy_morv_weapon(round);
        notify_iti_missile_destroyed(round);
    }
    // The object must match as well as the type: if the drone has released a newer flare, the
    // handle already points at that one, and the end of the older round must not clear it.
    if (round->type == weapon_flare && drone->flare_decoy && drone->flare_decoy->object == &round->instance) {
        drone->flare_decoy->type = target_kind_none;
        drone->flare_decoy->object = nullptr;
        // Tick 0 is always past, so a new decoy can be released as soon as the old one is gone.
        drone->next_flare_time = 0;
    } else if (round->type == weapon_chaff && drone->chaff_decoy &&
               drone->chaff_decoy->object == &round->instance) {
        drone->chaff_decoy->type = target_kind_none;
        drone->chaff_decoy->object = nullptr;
        drone->next_chaff_time = 0;
    } else if (drone->last_round == round) {
        drone->last_round = nullptr;
    }
}

static bool one_of(int32_t type, std::initializer_list<int32_t> types)
{
    for (int32_t t : types)
        if (t == type)
            return true;
    return false;
}

// Makes the attacker the drone's target if its side, task, ranges and line of sight allow. Drones
// that are unarmed, keeping formation or already marked as having acquired a target are left
// alone.
void aquire_attacker_as_target(drone_record* drone, target_handle* attacker)
{
    if (!drone || !attacker || !(drone->flags & drone_flag_armed) ||
        (drone->flags & (drone_flag_target_acquired | drone_flag_keep_formation)))
        return;
    // 1-2.
    if (get_target_side(attacker) == get_drone_side(drone))
        return;
    const int32_t type = get_effective_task_type(drone);
    if (one_of(type, {10, 11, 16, 20}))
        return;
    // Bomber task types ignore attackers while slot 1 still holds something to drop.
    if (one_of(type, {13, 14, 18}) && loaded(drone, 1))
        return;
    // 3.
    const int32_t c = get_target_classification(attacker);
    if (drone->target) {
        // A target already held is given up only for one kind of attacker: this first group of
        // task types turns on air attackers, the second on ground attackers, and types in neither
        // group keep what they have.
        if (one_of(type, {1, 2, 3, 6, 7, 13, 14, 15})) {
            if (c != 2)
                return;
        } else if (one_of(type, {4, 5, 8, 9, 12, 17})) {
            if (c != 1)
                return;
        } else {
            return;
        }
    }
    // 4.
    if (c != 1 && c != 2)
        return;
    int32_t at[3];
    get_target_position(attacker, at);
    // Uses the horizontal distance and includes both limits, unlike the weapon choice, which uses
    // the 3D distance and excludes them.
    const int32_t r = get_approx_2d_range(at[0] - drone->position.x, at[1] - drone->position.y);
    const int32_t low = drone->weapon_ranges[c == 1 ? range_ground_min : range_air_min];
    const int32_t high = drone->weapon_ranges[c == 1 ? range_ground_max : range_air_max];
    if (r < low || r > high || !line_of_sight_on_target(&drone->own_handle, attacker))
        return;
    // 5.
    if (drone->target)
        drone_release_target(drone);
    // The attacker's handle itself is kept, not a copy, so it has to stay valid until
    // drone_release_target lets it go.
    drone->target = attacker;
    // Between 400 and 2399 ticks from now, or 2 to 12 seconds.
    drone->reaction_time = game_clock_time + 400 + war_model_random() % 2000;
    if (is_aircraft(drone))
        drone->flags |= drone_flag_attacking;
    drone->flags |= drone_flag_target_acquired;
    drone->flags &= ~drone_flag_retreat;
    // Delays the currently selected slot only; a slot chosen later for this target goes by its own
    // fire time.
    set_drone_next_fire_time(drone, game_clock_time + 400);
    if (is_wingman(drone) && is_aircraft(get_target_as_drone_func(attacker)))
        call_sign_radio(drone, 25);
}

// ---- Death ----------------------------------------------------------------------------------------------

void kill_drone(drone_record* drone)
{
    // The dead test makes a second call harmless, so live_count drops once for a drone. The
    // carrier shape cannot be killed this way.
    if (!drone || drone->dead || get_drone_object_number(drone) == carrier_shape)
        return;
    note_call("kill_drone");
    const bool aircraft = is_aircraft(drone);
    // 1.
    if (!(drone->object.flags & instance_destroyed)) {
        // Aircraft keep their mobile object and their speed when they die. Classes 7 and 9 are
        // removed like the rest but leave neither wreckage nor fragments.
        if (!aircraft)
            remove_mobile_object(&drone->object);
        if (!aircraft && drone->drone_class != 7 && drone->drone_class != 9) {
            vec3d at = drone_point(drone);
            create_wreckage(&at, get_drone_object_number(drone), static_cast<int32_t>(drone->heading));
            fragment_3d_object(&drone->object, drone->velocity[0], drone->velocity[1], drone->velocity[2], 1);
        }
    }
    // 2.
    drone->dead = 1;
    drone->object.flags |= instance_destroyed;
    if (drone->task)
        drone->task->live_count--;
    // 3.
    if (!aircraft)
        drone->speed = 0;
    // Formation members stop even when the leader is an aircraft and keeps its own speed.
    for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
        m->speed = 0;
    // Drones in a column are left out of this call, though their own speed was set to 0 above.
    if (!aircraft && !(drone->flags & drone_flag_column))
        set_drone_zero_speed(drone, 1);
    // 4.
    drone_release_target(drone);
}

// Destroys the drone the camera is on, and acts only in view mode 2. Humans go through
// kill_human_drone, others through kill_drone after the explosion.
void detonate_drone()
{
    if (view_mode != 2 || !camera_drone || camera_drone->dead)
        return;
    drone_record* drone = camera_drone;
    if (drone->drone_class == 9) {
        kill_human_drone(drone, nullptr);
        blow_up_mobile_object(&drone->object, 0);
        fragment_3d_object(&drone->object, drone->velocity[0], drone->velocity[1], drone->velocity[2], 1);
        return;
    }
    // Class 2 drones at or below 5120 units, which is 20 ft, are spared.
    if (drone->drone_class == 2 && drone->position.z <= 5120)
        return;
    blow_up_mobile_object(&drone->object, 0);
    kill_drone(drone);
}

} // namespace skarn
