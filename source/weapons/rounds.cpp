// source/weapons/rounds.cpp
#include "source/weapons/rounds.h"

#include <cstddef>

#include <cmath>
#include <cstring>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrlos.h"
#include "library/fx/trails.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/visual.h"
#include "source/weapons/collide.h"
#include "source/weapons/missile.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Runs the weapon rounds in flight, from a fixed pool of slots in which type 0 marks a free one.
// create_weapon_round hands out a slot, update_rounds steps the launched ones by round class, and
// destroy_round frees a slot by resetting it. A guided round's target is worked out first, then
// check_round_target_lock decides whether the seeker holds it, loses it or follows a decoy. The
// mine-laying results and the flames and smoke trails of flying rounds are kept here too.
weapon_round rounds_in_flight[max_rounds_in_flight];
int32_t number_active_rounds;
int32_t max_active_rounds;
// One past the slot last handed out, so it can equal max_rounds_in_flight; create_weapon_round
// allows for that.
int32_t last_round_slot;
int32_t target_locked_device;
// Points into the pool, so destroy_round clears it when that slot is freed.
weapon_round* last_round;

static const char rounds_path[] = "\\source\\weapons\\rounds";

// Gives null for type 0 and for a type outside the table. A nonzero round class therefore also
// proves that the record exists, which get_rounds_target relies on when it reads the seeker
// without a test.
static const weapon_record* weapon_of(const weapon_round* round)
{
    return round->type > 0 && round->type < weapon_types ? &weapons_data[round->type] : nullptr;
}

static int32_t round_class_of(const weapon_round* round)
{
    const weapon_record* w = weapon_of(round);
    return w ? w->round_class : 0;
}

// Whether the instance is linked in the list of the mobile-object map it remembers. After the
// map was emptied for a new flight a round of the last one is in none.
static bool linked_in_map(const object_3d_instance* instance)
{
    // map_list counts from one, so 0 becomes -1 here and means no list.
    const int32_t list = instance->map_list - 1;
    if (list < 0 || list >= map_sectors * map_sectors)
        return false;
    // The bound only stops a broken list from holding the walk.
    int32_t guard = 0;
    for (const object_3d_instance* o = mobile_object_map[list]; o && guard < (1 << 20); o = o->next, guard++)
        if (o == instance)
            return true;
    return false;
}

void place_round_object(weapon_round* round)
{
    if (round && round->instance.world)
        place_mobile_object(&round->instance);
}

// The walk through the list comes first, so a call for a round that is not linked changes nothing
// in the map.
void remove_round_object(weapon_round* round)
{
    if (round && round->instance.world && linked_in_map(&round->instance))
        remove_mobile_object(&round->instance);
}

void initialise_rounds()
{
    // Rounds of the last flight: their objects go, their drones are not told.
    for (weapon_round& r : rounds_in_flight)
        if (r.type != 0 && round_class_of(&r) != 3) {
            // Unlinked before it is destructed, and both before the reset below, which wipes the
            // instance they work on.
            remove_round_object(&r);
            destruct_3d_object(&r.instance);
        }
    for (weapon_round& r : rounds_in_flight)
        r = weapon_round{};
    number_active_rounds = 0;
    max_active_rounds = 0;
    target_locked_device = 0;
    last_round = nullptr;
}

// The slot counts as taken only once its type is nonzero, so the caller has to set the type or a
// later search can hand out the same slot again.
weapon_round* create_weapon_round()
{
    number_active_rounds++;
    if (number_active_rounds > max_active_rounds)
        max_active_rounds = number_active_rounds;
    if (number_active_rounds > max_rounds_in_flight) {
        debug_log_fatal_short("QL error 0131");
        return nullptr;
    }
    // The search goes from here to the end, then from 0 up to here. With the value at
    // max_rounds_in_flight the first pass is empty and the second covers the whole pool.
    int32_t start = last_round_slot < 0 || last_round_slot > max_rounds_in_flight ? 0 : last_round_slot;
    for (int32_t pass = 0; pass < 2; pass++) {
        const int32_t from = pass == 0 ? start : 0;
        const int32_t to = pass == 0 ? max_rounds_in_flight : start;
        for (int32_t i = from; i < to; i++)
            if (rounds_in_flight[i].type == 0) {
                last_round_slot = i + 1;
                return &rounds_in_flight[i];
            }
    }
    debug_log_fatal_short("Couldn't find empty weapon round slot");
    return nullptr;
}

// a - b without overflow, held to the int32 range.
static int32_t clamped_difference(int32_t a, int32_t b)
{
    // The subtraction is done in 64 bits: 2,000,000,000 - (-2,000,000,000) gives 4,000,000,000,
    // which is then held to 2,147,483,647.
    return q31_saturate(int64_t{a} - b);
}

static int32_t wrapping_add(int32_t a, int32_t b)
{
    // Added as unsigned because signed overflow is undefined in C++; 2,147,483,647 + 1 wraps to
    // -2,147,483,648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Whether a guided round's seeker is locked on the player's aircraft.
static bool locked_on_player(weapon_round* round)
{
    // Without the test of user_drone, a lock that resolves to no drone would compare equal to a
    // missing player.
    if (!user_drone || !(round->words.guided.target_flags & round_locked_bit))
        return false;
    return get_target_as_drone_func(round->lock) == user_drone;
}

// The step of a round that flies (not a ballistic one): steered, moved, checked for collisions,
// and, when it is still in flight, moved in the map and given its flame.
static void fly_round(weapon_round* round)
{
    int32_t move[3] = {};
    set_round_velocity(round);
    calculate_round_movement(round, move);
    // A nonzero result ends the step, so the round is neither moved in the map nor given a flame.
    if (do_collisions(round, move))
        return;
    // The calls above may have freed the slot or cleared its launched flag; going on would write
    // into a free slot.
    if (round->type == 0 || !(round->flags & round_launched))
        return;
    round->distance_travelled = wrapping_add(round->distance_travelled, get_approx_3d_range(move[0], move[1], move[2]));
    // Saved before the object is moved below.
    round->previous_position[0] = round->viewpoint.x;
    round->previous_position[1] = round->viewpoint.y;
    round->previous_position[2] = round->viewpoint.z;
    if (round->instance.world)
        move_mobile_object(&round->instance, move[0], move[1], move[2]);
    // When the launcher resolves to no drone, range_from_launcher keeps its former value.
    if (drone_record* drone = get_target_as_drone_func(round->launcher))
        round->range_from_launcher = get_approx_3d_range(clamped_difference(round->viewpoint.x, drone->position.x),
                                                         clamped_difference(round->viewpoint.y, drone->position.y),
                                                         clamped_difference(round->viewpoint.z, drone->position.z));
    const weapon_record* w = weapon_of(round);
    // Types 43 and 50 get no flame from a burning motor. A surface-to-air missile gets the call
    // below with its motor burning or not, which keeps its smoke trail going.
    const bool motor = (round->flags & round_motor_burning) && round->type != 43 && round->type != 50;
    if (motor || (w && w->category == weapon_category_sam))
        add_exhaust_flame(round);
}

void update_rounds()
{
    if (number_active_rounds == 0)
        return;
    bool player_locked = false;
    // A copy, because destroy_round lowers number_active_rounds while the loop runs. Launched
    // rounds are counted off so the scan can stop early; unlaunched ones are not, and with some in
    // the pool it runs on to the end.
    int32_t count = number_active_rounds;
    for (int32_t i = 0; i < max_rounds_in_flight && count > 0; i++) {
        weapon_round* round = &rounds_in_flight[i];
        if (round->type == 0 || !(round->flags & round_launched))
            continue;
        count--;
        switch (round_class_of(round)) {
        case 3:
            check_balistic_round(round);
            break;
        case 2:
            // Asked before the round flies, since flying may destroy it and wipe its lock.
            if (locked_on_player(round))
                player_locked = true;
            fly_round(round);
            break;
        case 1:
        case 4:
        case 5:
        case 6:
            fly_round(round);
            break;
        default:
            debug_log_fatal_long("Trying to update unknown class of weapon round.", rounds_path, __LINE__);
            return;
        }
    }
    // Reached after the whole scan: one guided round locked on the player is enough to keep the
    // impact time.
    if (!player_locked)
        latest_missile_impact_time = 0;
}

// A null round or a free slot is ignored, so a second call for the same round does not lower the
// count twice. The order matters: the launcher's drone and the padlock are told while the round's
// fields still hold, the object is unlinked before it is destructed, and the reset that frees the
// slot comes last.
void destroy_round(weapon_round* round)
{
    if (!round || round->type == 0)
        return;
    if (drone_record* drone = get_target_as_drone_func(round->launcher))
        notify_drone_round_destroyed(drone, round);
    padlock_forget_object(&round->instance);
    // A ballistic round has no 3D object.
    if (round_class_of(round) != 3) {
        remove_round_object(round);
        destruct_3d_object(&round->instance);
    }
    if (round == last_round)
        last_round = nullptr;
    *round = weapon_round{};
    number_active_rounds--;
}

ground_object_entry* round_launcher_ground_object(const weapon_round* round)
{
    if (!round || !round->launcher || round->launcher->type != target_kind_ground_object)
        return nullptr;
    return static_cast<ground_object_entry*>(round->launcher->object);
}

// Finds the round from the address alone. The offset into the pool divided by the slot size gives
// the index, and the final comparison rejects a pointer to some other part of a slot.
weapon_round* round_of_object(const void* object)
{
    auto* p = static_cast<const char*>(object);
    auto* first = reinterpret_cast<const char*>(&rounds_in_flight[0]);
    auto* end = reinterpret_cast<const char*>(&rounds_in_flight[max_rounds_in_flight]);
    if (!p || p < first || p >= end)
        return nullptr;
    weapon_round* round = &rounds_in_flight[(p - first) / static_cast<ptrdiff_t>(sizeof(weapon_round))];
    return &round->instance == object ? round : nullptr;
}

// Bits 16-30 come from the first step and bits 0-14 from the second; bits 15 and 31 stay 0, so the
// result is not negative as an int32. Steps of 0x12345678 and 0x9ABCDEF0 give 0x12340000 | 0x1ABC
// = 0x12341ABC.
uint32_t two_step_shared_random()
{
    const uint32_t first = lcg_step(&random_number_seed);
    const uint32_t second = lcg_step(&random_number_seed);
    return (first & 0x7FFF0000u) | ((second >> 16) & 0x7FFFu);
}

// Returns the owner's value from before the step and stores the next one in its state. The shared
// seed is overwritten on the way, so later shared draws continue from this owner's sequence.
uint32_t advance_owner_random(uint32_t* state)
{
    const uint32_t value = *state;
    random_number_seed = value;
    *state = two_step_shared_random();
    return value;
}

// The seed may have its top bit set and come out negative, so the callers here cast back to
// unsigned before taking a remainder.
int32_t round_random(weapon_round* round)
{
    return static_cast<int32_t>(advance_owner_random(&round->seed));
}

// ---- Targets and seeker lock ----------------------------------------------------------------------

static bool live_handle(const target_handle* handle)
{
    return handle && handle->type != target_kind_none;
}

static bool is_guided(const weapon_round* round)
{
    return round_class_of(round) == 2;
}

target_handle* get_rounds_target(weapon_round* round)
{
    if (!is_guided(round))
        return nullptr;
    guided_round_words& g = round->words.guided;
    target_handle* target = &g.target;
    const target_handle* designator = g.designator;
    // Such a laser round follows whatever its designating drone has as target now, so it changes
    // target along with that drone. Types 36 and 39, and targets marked by ground forces, keep the
    // target stored in the round.
    if (weapon_of(round)->seeker == 1 && round->type != 36 && round->type != 39 && designator &&
        designator->type == target_kind_mobile_object && !target_laser_designated_by_ground_forces(&g.target)) {
        drone_record* drone = get_target_as_drone_func(g.designator);
        target = drone ? drone->target : nullptr;
    }
    return live_handle(target) ? target : nullptr;
}

// Brings the lock up to date first, then returns what the seeker follows, which may be a decoy.
// Type 27 gets its real target whatever the seeker does. A lock whose locked bit is clear is still
// returned.
target_handle* get_rounds_adjusted_target(weapon_round* round)
{
    target_handle* target = get_rounds_target(round);
    if (target)
        check_round_target_lock(round, target);
    if (round->type == 27)
        return target;
    return live_handle(round->lock) ? round->lock : nullptr;
}

// Clears the has-target bit when the target is found lost, so later calls answer 0 at once.
// Without a designator any nonzero status does this; with one, only status 1 of the designator. A
// designator that merely has no target gives 0 but leaves the bit, so the answer can turn to 1
// again.
int32_t round_has_target(weapon_round* round)
{
    if (!is_guided(round))
        return 0;
    guided_round_words& g = round->words.guided;
    if (!(g.target_flags & round_has_target_bit))
        return 0;
    if (!g.designator) {
        if (get_target_status(&g.target) == 0)
            return 1;
        g.target_flags &= static_cast<uint8_t>(~round_has_target_bit);
        return 0;
    }
    if (get_target_status(g.designator) == 1) {
        g.target_flags &= static_cast<uint8_t>(~round_has_target_bit);
        return 0;
    }
    const drone_record* drone = get_target_as_drone_func(g.designator);
    return drone && live_handle(drone->target) ? 1 : 0;
}

int32_t round_has_lock(weapon_round* round)
{
    return is_guided(round) && (round->words.guided.target_flags & round_locked_bit) ? 1 : 0;
}

// The enemy forces level as a row of the forces table, 0-11.
static int32_t forces_level()
{
    return forces_type < 0 ? 0 : forces_type > 11 ? 11 : forces_type;
}

bool weapon_distracted_by_decoy(weapon_round* round)
{
    // In these modes the chance is 1 in 24, drawn from the round's own seed instead of the general
    // generator.
    if (game_mode == 1 || game_mode == 4 || game_mode == 5)
        return static_cast<uint32_t>(round_random(round)) % 24 == 0;
    const int32_t level = forces_level();
    const bool players = user_drone && get_target_as_drone_func(round->launcher) == user_drone;
    // The chance is 1 in n. For the player's rounds n falls from 18 at level 0 to 6 at level 11;
    // for the others it rises from 2 to 6. At level 5 the values are 12 and 3, fractions being cut
    // off.
    const int32_t n = players ? static_cast<int32_t>(18.0 - level * 12.0 / 11.0)
                              : static_cast<int32_t>(level * 4.0 / 11.0 + 2.0);
    return skarn::rand() % n == 0;
}

// Drops what the seeker follows as well as the bit, so get_rounds_adjusted_target returns none for
// a round other than type 27.
static void lose_lock(weapon_round* round)
{
    round->lock = nullptr;
    round->words.guided.target_flags &= static_cast<uint8_t>(~round_locked_bit);
}

// Leaves round->lock in place: the round still has something to follow, but round_has_lock answers
// 0.
static void clear_locked_bit(weapon_round* round)
{
    round->words.guided.target_flags &= static_cast<uint8_t>(~round_locked_bit);
}

// The chaff or flare the target's drone released (only drones release them).
static target_handle* decoy_of(target_handle* target, bool flare)
{
    drone_record* drone = get_target_as_drone_func(target);
    return !drone ? nullptr : flare ? drone->flare_decoy : drone->chaff_decoy;
}

// The seeker follows the decoy until it re-acquires.
static void take_decoy(weapon_round* round, target_handle* decoy, int32_t now)
{
    // 800 ticks are 4 s. Until then check_round_target_lock returns early, as the locked bit is
    // clear and the decoy is a live lock.
    round->words.guided.next_lock_check = wrapping_add(now, 800);
    clear_locked_bit(round);
    round->decoyed = 1;
    round->lock = decoy;
}

static int32_t approximate_range(const int32_t a[3], const int32_t b[3])
{
    return get_approx_3d_range(clamped_difference(a[0], b[0]), clamped_difference(a[1], b[1]),
                               clamped_difference(a[2], b[2]));
}

// Positions are in 1/256 ft: 18,000 x 256 = 4,608,000.
constexpr int32_t laser_reach = 4608000;        // 18,000 ft
constexpr int32_t never_again = 0x7FFFFFFF;

// The laser seeker: false when the spot is lost.
static bool laser_seeker_sees(weapon_round* round, target_handle* target, const int32_t at[3], const int32_t seeker[3])
{
    target_handle* designator = round->words.guided.designator;
    if (!designator) {
        debug_log_fatal_long("Laser guided missile with no designator", rounds_path, __LINE__);
        return false;
    }
    // With ground forces marking the target, the reach is measured from the round's seeker;
    // otherwise from the designating drone, which may be far from the round.
    if (target_laser_designated_by_ground_forces(target))
        return approximate_range(seeker, at) <= laser_reach;
    const drone_record* drone = get_target_as_drone_func(designator);
    if (!drone || !live_handle(drone->target) || drone->word_32 != 0)
        return false;
    const int32_t from[3] = {drone->position.x, drone->position.y, drone->position.z};
    return approximate_range(from, at) <= laser_reach;
}

// The radar seeker's decoys: true when they settled the lock for this step.
static bool radar_seeker_decoyed(weapon_round* round, target_handle* target, int32_t now)
{
    guided_round_words& g = round->words.guided;
    if (now >= g.next_lock_check && has_target_chaffed(target)) {
        // The AMRAAM guided by the player's own radar lock holds on half the time.
        const bool resists = round->type == 24 && round->lock && current_target.type != target_kind_none &&
                             targets_equivalent(round->lock, &current_target);
        if (!weapon_distracted_by_decoy(round) || (resists && skarn::rand() % 10 >= 5)) {
            // Moving the check 600 ticks (3 s) ahead also skips the jamming draws below in this
            // step.
            g.next_lock_check = wrapping_add(now, 600);
        } else {
            take_decoy(round, decoy_of(target, false), now);
            return true;
        }
    }
    if (user_drone && get_target_as_drone_func(target) == user_drone && now >= g.next_lock_check) {
        bool jammed = get_aspj_status() == 1 && weapon_distracted_by_decoy(round);
        // A second, separate draw, made only if the first did not jam the seeker.
        if (!jammed && get_decoy_status() == 0)
            jammed = weapon_distracted_by_decoy(round);
        if (jammed) {
            clear_locked_bit(round);
            // The draw of 0-5 gives 400 to 1400 ticks, or 2 to 7 s, in which the lock pointer
            // stays but the locked bit is clear.
            g.next_lock_check = wrapping_add(now, (skarn::rand() % 6 + 2) * 200);
            return true;
        }
        g.next_lock_check = wrapping_add(now, 400);
    }
    return false;
}

// Whether the cloud layer lies between the two heights (or either is inside it).
static bool cloud_between(int32_t a, int32_t b)
{
    const int32_t base = game_visual_config.cloud_base, top = game_visual_config.cloud_top;
    if (base >= top)
        return false;
    const bool both_below = a < base && b < base;
    const bool both_above = a > top && b > top;
    return !both_below && !both_above;
}

// Each test that fails returns early, and a target that passes them all is locked at the end. The
// decoy, jamming and clutter draws share one timer, next_lock_check, so a draw that moves it ahead
// puts off the others too. Without it they would be repeated at every call and the seeker would be
// fooled far sooner than the chances suggest.
void check_round_target_lock(weapon_round* round, target_handle* target)
{
    const weapon_record* w = weapon_of(round);
    if (!w || !target)
        return;
    guided_round_words& g = round->words.guided;
    const int32_t now = game_clock_time;
    // 1. Nothing changes before the next check while the seeker follows something or is blind.
    if (!(g.target_flags & round_locked_bit) && now < g.next_lock_check &&
        (live_handle(round->lock) || g.next_lock_check == never_again))
        return;
    // 2. A decoyed seeker may find its target again.
    if (round->decoyed && now >= g.next_lock_check) {
        // Re-acquires 40 times in 100, else tries again 4 s later. Either way the call ends here,
        // so range, cloud and terrain are not tested until a later one.
        if (skarn::rand() % 100 >= 60) {
            round->decoyed = 0;
            round->lock = target;
            g.target_flags |= round_locked_bit;
        } else {
            g.next_lock_check = wrapping_add(now, 800);
        }
        return;
    }
    // 3. A destroyed target.
    if (get_target_status(target) == 1) {
        lose_lock(round);
        return;
    }
    // 4. Where the target is, and the seeker.
    int32_t at[3];
    get_target_position(target, at);
    const int32_t seeker[3] = {round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
    // 5. By the kind of seeker.
    switch (w->seeker) {
    case 1:
        if (!laser_seeker_sees(round, target, at, seeker)) {
            lose_lock(round);
            return;
        }
        break;
    case 2:
        if (radar_seeker_decoyed(round, target, now))
            return;
        // When the launcher is itself emitting radar, it too needs a clear line to the target,
        // besides the seeker's own line tested in step 6.
        if (live_handle(round->launcher) && target_emits_radar(round->launcher)) {
            int32_t from[3];
            get_target_position(round->launcher, from);
            if (!terrain_weighted_los_clear(from, at, 3)) {
                lose_lock(round);
                return;
            }
        }
        break;
    case 3: {
        // Only aircraft give off the heat it sees.
        if (get_target_classification(target) != 2) {
            lose_lock(round);
            return;
        }
        if (now >= g.next_lock_check && has_target_flared(target)) {
            if (weapon_distracted_by_decoy(round)) {
                take_decoy(round, decoy_of(target, true), now);
                return;
            }
            // A seeker that resists the flare is not tested again for 400 ticks, or 2 s.
            g.next_lock_check = wrapping_add(now, 400);
        }
        const int32_t cover = game_visual_config.cloud_cover;
        if (cover == 1 && cloud_between(seeker[2], at[2])) {
            lose_lock(round);
            return;
        }
        if (cover == 2 || cover == 3) {
            lose_lock(round);
            // With the locked bit clear, this value makes step 1 return at later calls even though
            // there is no lock, so the seeker stays blind.
            g.next_lock_check = never_again;
            return;
        }
        break;
    }
    default:
        debug_log_fatal_long("Missile has undefined/illegal guidence type", rounds_path, __LINE__);
        return;
    }
    // 6. The terrain between the seeker and the target; a low target fired at by the enemy may
    // shake the lock off in the ground clutter.
    if (!terrain_weighted_los_clear(seeker, at, 3)) {
        lose_lock(round);
        return;
    }
    // 51,200 is 200 ft in units of 1/256 ft.
    if (at[2] < 51200 && live_handle(round->launcher) && get_target_side(round->launcher) == 2) {
        if (now >= g.next_lock_check) {
            if (weapon_distracted_by_decoy(round)) {
                clear_locked_bit(round);
                // Out of lock for 0 to 399 ticks, just under 2 s at most. The round keeps its lock
                // pointer meanwhile.
                g.next_lock_check = wrapping_add(now, static_cast<int32_t>(static_cast<uint32_t>(round_random(round)) % 400));
                return;
            }
            g.next_lock_check = wrapping_add(now, 400);
        }
    }
    round->lock = target;
    g.target_flags |= round_locked_bit;
}

const char* get_rounds_origins_name(weapon_round* round)
{
    return round->launcher ? get_target_name(round->launcher, 1) : "No Target";
}

const char* get_rounds_target_name(weapon_round* round)
{
    target_handle* target = get_rounds_target(round);
    return target ? get_target_name(target, 1) : "No Target";
}

// ---- Mine laying ---------------------------------------------------------------------------------

char list_of_mine_lay_waypoint_letters[mine_lay_letters];
// The laid marks, by place in the waypoint pool.
static uint8_t mine_lay_laid[max_waypoints];

// The mark has the same index as the waypoint has in the pool. A pointer outside the pool gives
// null, which the callers take as no mark.
static uint8_t* laid_mark(const waypoint_record* waypoint)
{
    if (waypoint < &waypoint_data[0] || waypoint >= &waypoint_data[max_waypoints])
        return nullptr;
    return &mine_lay_laid[waypoint - &waypoint_data[0]];
}

// The route of the player's task drone, none without a task.
static waypoint_record* player_task_route()
{
    task_record* task = get_user_task();
    drone_record* drone = task ? get_task_drone(task) : nullptr;
    return drone ? drone->first_waypoint : nullptr;
}

void init_mine_waypoints()
{
    note_call("init_mine_waypoints");
    // Fills the whole array with the character '0', not zero bytes, so it holds no terminator.
    std::memset(list_of_mine_lay_waypoint_letters, '0', sizeof list_of_mine_lay_waypoint_letters);
    num_mine_lay_waypoints = 0;
    num_successful_minelay_waypoints = 0;
    // Bounds the walk in case the route's list loops back on itself.
    int32_t guard = 0;
    for (waypoint_record* w = player_task_route(); w && guard < max_waypoints; w = w->next, guard++)
        if (w->type == waypoint_mine_lay) {
            num_mine_lay_waypoints++;
            // Clears the marks of this route's mine-laying waypoints; the rest of the array is
            // left as it was.
            if (uint8_t* mark = laid_mark(w))
                *mark = 0;
        }
}

int32_t mine_lay_waypoint_done(const waypoint_record* waypoint)
{
    const uint8_t* mark = laid_mark(waypoint);
    return mark && *mark ? 1 : 0;
}

void scan_for_mine_lay_success(weapon_round* round)
{
    // From about 4,922 ft at level 0 down to 336,000 units, or 1,312.5 ft, at level 11. The range
    // is taken in two dimensions, so the round's height does not count.
    const int32_t reach = 1260000 - forces_level() * 84000;
    bool near_one = false;
    int32_t guard = 0;
    for (waypoint_record* w = player_task_route(); w && guard < max_waypoints; w = w->next, guard++) {
        if (w->type != waypoint_mine_lay)
            continue;
        const int32_t range = get_approx_2d_range(clamped_difference(w->x, round->viewpoint.x),
                                                  clamped_difference(w->y, round->viewpoint.y));
        if (range >= reach)
            continue;
        // Set before the mark is looked at, so a round near a waypoint already laid is not
        // reported as off target. The loop goes on after a success, so one round can lay several
        // waypoints.
        near_one = true;
        uint8_t* mark = laid_mark(w);
        if (!mark || *mark)
            continue;
        *mark = 1;
        // Only the letter is dropped when the list is full; the count below still rises.
        if (num_successful_minelay_waypoints >= 0 && num_successful_minelay_waypoints < mine_lay_letters)
            list_of_mine_lay_waypoint_letters[num_successful_minelay_waypoints] = static_cast<char>(w->letter);
        num_successful_minelay_waypoints++;
        check_mission_accomplished();
        add_comms_panel_message("GOOD MINES  ", 1, 200);
    }
    if (!near_one)
        add_comms_panel_message("OFF TARGET  ", 1, 200);
}

// ---- Exhaust flames and smoke trails -----------------------------------------------------------

int32_t smoke_diameter;

// How far aft of the round its flame starts, by the round's shape; only the shapes without a
// distance of their own leave the surface-to-air missiles' smoke trail.
static int32_t flame_attachment_distance(int32_t shape, bool* trail_shape)
{
    *trail_shape = false;
    switch (shape) {
    case 9:
        return 1216;
    case 138:
        return 640;
    case 230:
    case 1164:
        return 656;
    case 1074:
        return 1504;
    case 1110:
    case 1112:
        return 1056;
    case 1115:
        return 1744;
    case 1467:
        return 1840;
    case 1697:
        return 1600;
    default:
        *trail_shape = true;
        return 1152;
    }
}

// The Q31 product, rounded.
static int32_t q31_times(int32_t q31, int32_t value)
{
    // Adding 2^30, half of the divisor, before the shift rounds to nearest: 0.5 (0x40000000) times
    // 5 gives 3 instead of 2.
    return static_cast<int32_t>((int64_t{q31} * value + (int64_t{1} << 30)) >> 31);
}

void add_exhaust_flame(weapon_round* round)
{
    const weapon_record* w = weapon_of(round);
    if (!w)
        return;
    const viewpoint& at = round->viewpoint;
    const int32_t position[3] = {at.x, at.y, at.z};
    // The dummy types stand in for stores and show no flame of their own.
    if (round->type >= 92 && round->type <= 126) {
        // Size 0 with both ends at the round's position; the return also skips the smoke trail.
        create_flame(0, position, position);
        return;
    }
    bool trail_shape = false;
    const int32_t distance = flame_attachment_distance(w->object, &trail_shape);
    int32_t size = 128, length = 2560;
    // Over the first 400 ticks (2 s) the flame shrinks from 256 by 5120 to the steady 128 by 2560;
    // at 1 s it is 192 by 3840. Both formulas reach the steady values exactly at the limit, so
    // there is no jump.
    if (round->elapsed < 400) {
        const double t = round->elapsed * 0.005;
        size = static_cast<int32_t>(256.0 - t * 0.25 * 256.0);
        length = static_cast<int32_t>(5120.0 - t * 5.0 * 256.0);
        round->elapsed = wrapping_add(round->elapsed, static_cast<int32_t>(std::lround(200.0 * frame_time)));
    }
    // The third to fifth matrix elements are the forward direction in Q31. Subtracting along it
    // puts the flame behind the round: at the default distance it starts 1152 units (4.5 ft) aft
    // and ends 3712 aft.
    const int32_t* forward = &at.matrix[3];
    int32_t attach[3], end[3];
    for (int32_t i = 0; i < 3; i++) {
        attach[i] = wrapping_add(position[i], -q31_times(forward[i], distance));
        end[i] = wrapping_add(attach[i], -q31_times(forward[i], length));
    }
    // Drawn once a frame: on its last sub-step.
    if (quick_frame >= acceleration - 1)
        create_flame(size, attach, end);
    if (trail_shape && w->category == weapon_category_sam && (game_visual_config.flags & visual_missile_trails)) {
        // -1 means no trail. If none could be made it stays -1, and the next call tries again.
        if (round->trail == -1)
            round->trail = CreateNewTrail(&round->instance, 200, 0, 0, 256, 600, -1, -1, -1);
        if (round->trail != -1) {
            const vec3d point{attach[0], attach[1], attach[2]};
            AddPointToTrail(round->trail, &point);
        }
    }
}

} // namespace skarn
