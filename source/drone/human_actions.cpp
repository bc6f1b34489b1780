// source/drone/human_actions.cpp
#include "source/drone/human_actions.h"

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/forces.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/target_search.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Runs the orders and actions of soldiers and deck crew, one man per call. A pass sets the man up
// once, takes down an old muzzle flash, lets action_state choose a new move and then hands over to
// the move states. Most new moves start only while move_state is 0, so a running move is not cut
// short. Leaders steer their team by writing action states into its members. The target search
// keeps to the weapon's range band and leads to a firing pose; make_human_fire takes the shot
// separately and pays for it in load and waiting time.
static constexpr int32_t knot = 432;
// A full circle is 2^32, so a quarter is 0x40000000. Angle sums wrap by themselves, and a
// difference read as signed gives the shorter way round.
static constexpr binary_angle degrees_90 = 0x40000000u;

static int32_t team_index(const human_record* h)
{
    return static_cast<int32_t>(h->flags & human_team_index_mask);
}

// Holds the side to search for, not the man's own: first_step stores 2 if his task's side is 1,
// otherwise 1. Before set-up it can be 0, which the searches below treat as 1.
static int32_t opposing_side(const human_record* h)
{
    return static_cast<int32_t>((h->flags & human_side_mask) >> human_side_shift);
}

static void set_sequence(human_record* h, int32_t sequence)
{
    h->sequence = sequence;
    h->animation_clock = 0;
}

// The owner may be cast to a drone only when instance_drone_object is set; for other targets the
// result is null and callers skip their notices.
static drone_record* drone_of(const target_handle* t)
{
    if (!t || t->type != target_kind_mobile_object || !t->object)
        return nullptr;
    const auto* o = static_cast<const object_3d_instance*>(t->object);
    return o->flags & instance_drone_object ? static_cast<drone_record*>(o->owner) : nullptr;
}

// ---- Orders -----------------------------------------------------------------------------

// The formation slot of team index i of the leader's formation, or none.
static const formation_member* formation_slot(const drone_record* leader, int32_t i)
{
    // Type 0 means no formation, and a table entry may be null, so both are ruled out before the
    // lookup.
    if (!leader || leader->formation_type <= 0 || leader->formation_type >= formation_numbers || !formations[leader->formation_type])
        return nullptr;
    const formation_record& f = *formations[leader->formation_type];
    return i < f.count ? &f.members[i] : nullptr;
}

// Picks a place 12800 units (50 ft) beyond the leader's waypoint, along the line from this man to
// it, with his slot offset spread four times. On bearing 0 a slot of dx 512, dy -256 gives the
// waypoint plus 2048 in x and 11776 in y. The leader, or a man without a slot, uses 0 and 12800.
// Without a waypoint he stays where he is.
static void take_cover(drone_record* human, human_record* h)
{
    drone_record* leader = h->leader ? h->leader : human;
    const waypoint_record* w = leader->current_waypoint;
    int32_t dx = 0, dy = 12800;
    if (leader != human)
        if (const formation_member* slot = formation_slot(leader, team_index(h))) {
            dx = 4 * slot->dx;
            dy = 4 * slot->dy + 12800;
        }
    int32_t x = human->position.x, y = human->position.y;
    if (w) {
        const binary_angle bearing = iarctan360f(w->x - human->position.x, w->y - human->position.y);
        const int32_t s = table_sine(bearing), c = table_cosine(bearing);
        x = w->x + q31_mul(dx, c) + q31_mul(dy, s);
        y = w->y + q31_mul(dy, c) - q31_mul(dx, s);
    }
    h->destination[0] = x;
    h->destination[1] = y;
    h->destination[2] = 0;
    h->wanted_speed = 12 * knot;
    h->destination_kind = 2;
    h->action_state = 3;
    // The reached flag must be cleared with the new destination, or state 3 would take him as
    // already in cover and start looking for targets.
    h->flags &= ~human_flag_reached;
}

void give_order_to_man(drone_record* human, int32_t order)
{
    human_record* h = get_human_record(human);
    if (!h)
        return;
    // Cover needs a destination and speed before the state can work; the other orders only change
    // the state and leave the destination alone.
    if (order == 3)
        take_cover(human, h);
    else
        h->action_state = order;
}

void give_order_to_formation(drone_record* leader, int32_t order)
{
    for (drone_record* d = leader; d; d = get_next_human_in_team(d))
        give_order_to_man(d, order);
}

// The flag keeps a leader in action state 0 or 1 from setting off to his next waypoint when the
// departure time has passed.
void tell_troops_to_want_to_board(drone_record* leader)
{
    for (drone_record* d = leader; d; d = get_next_human_in_team(d))
        if (human_record* h = get_human_record(d))
            h->flags |= human_flag_wants_to_board;
}

bool leader_check_for_threats(drone_record* leader)
{
    const human_record* h = get_human_record(leader);
    const int32_t side = h && opposing_side(h) == 2 ? 2 : 1;
    const vec3d at{leader->position.x, leader->position.y, leader->position.z};
    // The ground search, at half the range, runs only when no air target was found. The result is
    // a yes or no; no target is assigned here.
    return get_random_air_target_in_range(&at, side, 0, 1280000) || get_random_ground_target_in_range(&at, side, 0, 640000);
}

// The flash field counts down from the 2 set by make_human_fire. The first pass already removes
// the part and the second brings the count to 0, which allows a new flash. The test for 0 keeps
// the subtraction from borrowing out of neighbouring flag bits.
void update_muzzle_flash(human_record* h)
{
    if (!(h->flags & human_flash_mask))
        return;
    h->flags -= 1u << human_flash_shift;
    if (h->item && h->item->sub_objects)
        h->item->sub_objects[0] = nullptr;
}

// ---- Target search ----------------------------------------------------------------------

static int32_t horizontal_range_to(const drone_record* drone, const target_handle* t)
{
    // The position in the handle serves fixed targets; a mobile object is measured at its present
    // world position instead.
    int32_t x = t->position[0], y = t->position[1];
    if (t->type == target_kind_mobile_object && t->object) {
        const viewpoint* w = static_cast<const object_3d_instance*>(t->object)->world;
        x = w->x;
        y = w->y;
    }
    return get_3d_range(x - drone->position.x, y - drone->position.y, 0);
}

// Returns true when a target is held and still in the band, limits included. False means there is
// none now, either because none was held or because it was just released.
bool release_target_if_out_of_range(drone_record* drone, int32_t minimum, int32_t maximum)
{
    if (!drone->target)
        return false;
    const int32_t r = horizontal_range_to(drone, drone->target);
    if (r < minimum || r > maximum) {
        drone_release_target(drone);
        return false;
    }
    return true;
}

static bool acquire(drone_record* drone, bool air)
{
    const int32_t minimum = drone->weapon_ranges[3], maximum = drone->weapon_ranges[2];
    // A held target in range is kept whatever its kind, so an air search can succeed with a ground
    // target already in hand. Its owner is not notified again.
    if (release_target_if_out_of_range(drone, minimum, maximum))
        return true;
    const human_record* h = get_human_record(drone);
    const int32_t side = h && opposing_side(h) ? opposing_side(h) : 1;
    const vec3d at{drone->position.x, drone->position.y, drone->position.z};
    target_handle* found = air ? get_random_air_target_in_range(&at, side, minimum, maximum)
                               : get_random_ground_target_in_range(&at, side, minimum, maximum);
    if (!found)
        return false;
    drone->target = found;
    // The new target is measured with the same horizontal range that later passes use, so one that
    // would be dropped on the next pass is refused before its owner is told.
    if (!release_target_if_out_of_range(drone, minimum, maximum))
        return false;
    if (drone_record* target = drone_of(found))
        notify_drone_targeted(target, drone);
    return true;
}

bool human_acquire_air_target(drone_record* drone)
{
    return acquire(drone, true);
}

bool human_acquire_ground_target(drone_record* drone)
{
    return acquire(drone, false);
}

void human_acquire_air_or_ground_target(drone_record* drone)
{
    const human_record* h = get_human_record(drone);
    if (!h || !(h->flags & human_flag_armed))
        return;
    // Limits searching to once in 40 clock units. Returning early leaves the present target in
    // place, so find_target_and_fire can still act on it.
    if (game_clock_time < drone->reaction_time)
        return;
    drone->reaction_time = game_clock_time + 40;
    switch (drone->object.shape) {
    // The shape decides the preference: this group tries air and then ground, the next one ground
    // and then air, and the last air only. Other shapes do not search.
    case 852: case 917: case 920: case 966: case 988:
        if (!human_acquire_air_target(drone))
            human_acquire_ground_target(drone);
        break;
    case 916: case 919: case 987:
        if (!human_acquire_ground_target(drone))
            human_acquire_air_target(drone);
        break;
    case 918: case 921: case 989:
        human_acquire_air_target(drone);
        break;
    default:
        break;
    }
}

// Chooses only the pose, kneeling or standing with equal chance; no round leaves here. Callers
// make sure the man is standing first, since a running move would be overwritten.
void find_target_and_fire(drone_record* human)
{
    human_record* h = get_human_record(human);
    human_acquire_air_or_ground_target(human);
    if (!h || !human->target)
        return;
    if (skarn::rand() & 1) {
        set_sequence(h, ikneel(human));
        h->move_state = 4;
    } else {
        set_sequence(h, ishoot(human));
        h->move_state = 1;
    }
}

// ---- Firing -----------------------------------------------------------------------------

static drone_weapon_slot* current_slot(drone_record* drone)
{
    return drone->current_weapon_slot < 5 ? &drone->weapon_slots[drone->current_weapon_slot] : nullptr;
}

// Without a valid slot the time is 0, so the waiting test in human_can_fire passes and the missing
// slot is dealt with further down.
static int32_t current_slot_fire_time(drone_record* drone)
{
    const drone_weapon_slot* slot = current_slot(drone);
    return slot ? slot->next_fire_time : 0;
}

bool human_can_fire(drone_record* drone, int32_t weapon)
{
    if (game_clock_time < current_slot_fire_time(drone) || !drone->target || weapon <= 0 || weapon >= weapon_name_count)
        return false;
    drone_weapon_slot* slot = current_slot(drone);
    if (slot && slot->load > 0) {
        // Infrared seekers lose their target in heavy cloud.
        const int32_t cover = visual_configuration.cloud_cover;
        return !(weapons_data[weapon].seeker == 3 && (cover == 2 || cover == 3));
    }
    // With no slot or no load left the man is disarmed, which also stops
    // human_acquire_air_or_ground_target from searching for him. This is reached only with a
    // target, a valid weapon and the waiting time over.
    if (human_record* h = get_human_record(drone))
        h->flags &= ~human_flag_armed;
    return false;
}

int32_t non_randomiser(int32_t weapon, int32_t load, drone_record*)
{
    return static_cast<int32_t>(weapon_fire_interval(weapon, load));
}

// Returns 1 only when a round was fired and paid for. A shot not fired costs nothing, and a
// refused one costs no load but releases the target, so that another can be sought.
int32_t make_human_fire(drone_record* drone)
{
    const int32_t weapon = get_drone_weapon_type(drone);
    if (!human_can_fire(drone, weapon))
        return 0;
    // A weapon that cannot fire with a round in flight waits for it.
    if (!(weapons_data[weapon].flags & 2) && drone->last_round)
        return 0;
    target_handle* target = drone->target;
    const drone_shot shot = shoot_at_aircraft(&drone->own_handle, target, weapon, drone);
    drone->last_round = shot.round;
    if (shot.result == shot_not_fired)
        return 0;
    human_record* h = get_human_record(drone);
    if (h && (weapon == 53 || weapon == 54) && !(h->flags & human_flash_mask) && h->flash_part && h->item &&
        h->item->sub_objects) {
        // The part is hung on the held item until the next update_muzzle_flash; a count still
        // running blocks this, so flashes do not stack.
        h->item->sub_objects[0] = h->flash_part;
        h->flags |= 2u << human_flash_shift;
    }
    if (shot.result == shot_refused) {
        drone_release_target(drone);
        return 0;
    }
    drone_weapon_slot* slot = current_slot(drone);
    if (slot) {
        slot->load--;
        // The interval is taken from the load after the shot: with 3 rounds before it, the wait is
        // the one for 2. With the last round gone, the supply check runs instead.
        if (slot->load > 0)
            slot->next_fire_time = game_clock_time + non_randomiser(weapon, slot->load, drone_of(target));
        else
            check_drone_weapon_supply(drone);
    }
    if (drone_record* victim = drone_of(target))
        notify_drone_fired_at(victim, drone);
    return 1;
}

// ---- Action states ----------------------------------------------------------------------

static bool standing(const human_record* h)
{
    return h->move_state == 0;
}

// Delays are staggered by team index so that the men do not move in unison: index 3 waits 4600
// units after a fidget, or 1400 after a wave.
static void fidget(drone_record* human, human_record* h, bool waving)
{
    if (!standing(h) || game_clock_time <= h->fidget_time || (h->flags & human_flag_stretcher_leader))
        return;
    set_sequence(h, waving ? wave(human) : next_fidget(human));
    h->move_state = 13;
    h->fidget_time = game_clock_time + 200 * team_index(h) + (waving ? 800 : 4000);
}

// Runs once per man, guarded by the set-up flag it sets last. A formation of exactly 3 is taken as
// a stretcher party, whose first member becomes the rear bearer. Variants repeat every six men, so
// index 7 gets variant 1.
static void first_step(drone_record* human, human_record* h)
{
    human->position.z = 0;
    const bool allied = human->task && human->task->side == 1;
    h->flags = (h->flags & ~human_side_mask) | (static_cast<uint32_t>(allied ? 2 : 1) << human_side_shift);
    if (human->formation_type > 0 && human->formation_type < formation_numbers && formations[human->formation_type] &&
        formations[human->formation_type]->count == 3) {
        h->flags |= human_flag_stretcher_leader;
        if (human_record* rear = get_human_record(human->first_member))
            rear->flags |= human_flag_rear_bearer;
    }
    if (h->flags & human_flag_leader) {
        human->current_waypoint = human->first_waypoint;
        h->departure_time = game_clock_time + (human->first_waypoint ? get_waypoint_delay_time(human->first_waypoint) : 0);
    }
    const int32_t i = team_index(h);
    h->fidget_time = game_clock_time + 200 * i + 4000;
    h->flags = (h->flags & ~human_variant_mask) | (static_cast<uint32_t>(i % 6) << human_variant_shift);
    h->flags |= human_flag_set_up;
}

// The rear bearer walks 8 ft behind its leader and the stretcher between them.
static void carry_the_stretcher(drone_record* bearer, human_record* h)
{
    // A rear bearer never gets to perform_move_states, so his death animation is advanced here and
    // he is marked finished when cycle_human returns 2.
    if (bearer->object.flags & instance_destroyed) {
        if (cycle_human(bearer) == 2)
            h->flags |= human_flag_finished;
        return;
    }
    drone_record* leader = h->leader;
    human_record* l = get_human_record(leader);
    if (!leader || !l)
        return;
    const int32_t s = table_sine(leader->heading), c = table_cosine(leader->heading);
    set_mobile_object(&bearer->object, leader->position.x - q31_mul(2048, s), leader->position.y - q31_mul(2048, c), 0);
    bearer->heading = leader->heading;
    // Copying both sequence and clock keeps the two bearers in step; the sequence alone would
    // leave their legs at different phases.
    h->sequence = l->sequence;
    h->animation_clock = l->animation_clock;
    h->flags |= human_flag_articulate;
    if (drone_record* stretcher = bearer->next) {
        set_mobile_object(&stretcher->object, leader->position.x - q31_mul(1024, s), leader->position.y - q31_mul(1024, c),
                          leader->position.z + 588);
        stretcher->heading = leader->heading;
        get_transformation_matrix(leader->heading, 0, 0, stretcher->position.matrix);
    }
}

// Steps out of the vehicle on its side of the team and walks 24 ft clear of it.
static void disembark(drone_record* human, human_record* h)
{
    drone_record* v = h->vehicle;
    // Here fidget_time serves as the earliest moment for stepping out, not for fidgeting.
    if (!v || game_clock_time <= h->fidget_time)
        return;
    const int32_t i = team_index(h);
    const bool right = i % 2 == 0;
    // Offsets are in the vehicle's axes, right and ahead, and are turned into the world by its
    // matrix. Man 0 heads 24 ft to the right and 7 ft ahead; man 3 goes 24 ft to the left and 4 ft
    // ahead. Each starts 2 ft out on his side and 3 ft ahead.
    vec3d clear{right ? 6144 : -6144, 1792 - 256 * i, 0}, step{right ? 512 : -512, 768, 0}, a{}, b{};
    mat_mul_brannock(v->position.matrix, &clear, &a);
    mat_mul_brannock(v->position.matrix, &step, &b);
    h->destination[0] = v->position.x + a.x;
    h->destination[1] = v->position.y + a.y;
    h->destination[2] = 0;
    human->position.x = v->position.x + b.x;
    human->position.y = v->position.y + b.y;
    human->position.z = 0;
    human->heading = v->heading + (right ? degrees_90 : 0u - degrees_90);
    h->destination_kind = 5;
    place_mobile_object(&human->object);
    h->action_state = 2;
    h->wanted_speed = human->speed = 6 * knot;
    set_sequence(h, get_out(human));
    h->move_state = 10;
}

static void start_walking_now(drone_record* human, human_record* h)
{
    set_sequence(h, walk(human));
    h->move_state = 10;
    // One knot is only the starting speed; wanted_speed, set with the order, is left as it is.
    human->speed = knot;
}

// The order of the early exits matters: set-up comes before the placement test, so an unplaced man
// is still prepared, and the rear bearer leaves before the states because his leader's motion
// drives him.
void perform_action_states(drone_record* human)
{
    human_record* h = get_human_record(human);
    if (!h || (h->flags & human_flag_finished))
        return;
    if (!(h->flags & human_flag_set_up))
        first_step(human, h);
    if (human->flags & drone_flag_not_placed)
        return;
    if (h->flags & human_flag_rear_bearer) {
        carry_the_stretcher(human, h);
        return;
    }
    update_muzzle_flash(h);

    const bool leader = (h->flags & human_flag_leader) != 0;
    const bool was_standing = standing(h);
    switch (h->action_state) {
    case 0: case 1:
        if (leader && game_clock_time > h->departure_time && !(h->flags & human_flag_wants_to_board))
            leader_start_moving_to_next_waypoint(human);
        else
            fidget(human, h, false);
        break;
    case 2:
        if (leader && !(h->flags & human_flag_stretcher_leader) && game_clock_time > h->check_time) {
            if (leader_check_for_threats(human)) {
                // The order also reaches the leader himself, so the break skips the start of a
                // walk that state 3 has just replaced.
                give_order_to_formation(human, 3);
                break;
            }
            h->check_time = game_clock_time + 2000;
        }
        if (was_standing)
            get_him_on_his_way(human);
        break;
    case 3:
        if (!(h->flags & human_flag_reached)) {
            if (standing(h))
                start_walking_now(human, h);
        } else if (standing(h)) {
            if (leader && game_clock_time > h->check_time) {
                // The leader ends cover for the whole team once he has reached his place, stands
                // and the check time is past. The time then moves on from its old value, not from
                // the clock: 10000 becomes 12000 even at 10500.
                give_order_to_formation(human, 2);
                h->check_time += 2000;
            } else {
                find_target_and_fire(human);
            }
        }
        break;
    case 4:
        if (leader && game_clock_time > h->departure_time) {
            leader_start_moving_to_next_waypoint(human);
        } else if (standing(h)) {
            // The search comes first, so a man fidgets only when he has nothing to shoot at.
            find_target_and_fire(human);
            if (!human->target)
                fidget(human, h, false);
        }
        break;
    case 5:
        disembark(human, h);
        break;
    case 6:
        if (standing(h))
            start_walking_now(human, h);
        break;
    case 7:
        debug_log_fatal_short("ACTION_REGROUP - uncoded action state");
        return;
    case 8:
        break;
    case 9:
        debug_log_fatal_short("ACTION_NO_MORE - uncoded action state");
        return;
    case 10:
        fidget(human, h, true);
        break;
    case 11: case 19:
        // Turning on the spot is handled only in carrier_perform_action_states; here both turn
        // actions fall back to idle.
        h->action_state = 0;
        break;
    default:
        debug_log_fatal_short("Unknown action state");
        return;
    }
    perform_move_states(human);
}

// The deck counterpart of perform_action_states: the goal and speed come from the caller instead
// of waypoints, and there is no team logic. The carrier must not be null for action 11, which
// reads its heading.
void carrier_perform_action_states(drone_record* human, int32_t x, int32_t y, int32_t speed, drone_record* carrier,
                                   carrier_object_slot* slot, const crew_station_record* station)
{
    human_record* h = get_human_record(human);
    if (!h || (h->flags & human_flag_finished))
        return;
    if (!(h->flags & human_flag_set_up)) {
        h->flags = (h->flags & ~(human_side_mask | human_variant_mask)) | human_flag_set_up | (2u << human_side_shift);
        h->vehicle = carrier;
        h->fidget_time = game_clock_time + 1000;
    }
    update_muzzle_flash(h);
    switch (h->action_state) {
    case 0: case 1:
        fidget(human, h, false);
        break;
    case 2:
        if (standing(h))
            carrier_get_him_on_his_way(human, x, y, speed, slot);
        break;
    case 8: case 12: case 16: case 17: case 20:
        break;
    case 9:
        debug_log_fatal_short("ACTION_NO_MORE - uncoded action state");
        return;
    case 11:
        if (standing(h)) {
            // The wanted heading is relative to the ship, so the ship's is added before the man's
            // is taken off. Ship 350, wanted 20 and man 0 degrees make 370, which wraps to 10: a
            // small right turn, state 17. Negative differences turn left, and from 90 degrees on
            // the large turns 14 and 15 are used.
            const int32_t d = static_cast<int32_t>(carrier->heading + human->desired_heading - human->heading);
            const int32_t right_angle = static_cast<int32_t>(degrees_90);
            if (d <= -right_angle) {
                set_sequence(h, 75);
                h->move_state = 14;
            } else if (d >= right_angle) {
                set_sequence(h, 76);
                h->move_state = 15;
            } else if (d < 0) {
                set_sequence(h, 75);
                h->move_state = 16;
            } else {
                set_sequence(h, 76);
                h->move_state = 17;
            }
            h->wanted_speed = human->speed = 0;
        }
        break;
    case 13: case 14: case 15: {
        const int32_t state = 19 + h->action_state - 13;
        // Actions 13 to 15 map to move states 19 to 21 and sequences 78 to 80, so 14 gives 20 and
        // 79. Without this test the animation would restart on each pass.
        if (h->move_state != state) {
            h->move_state = state;
            set_sequence(h, 78 + h->action_state - 13);
            smooth_animation_transition(h, 1500);
        }
        h->wanted_speed = human->speed = 0;
        break;
    }
    case 18:
        if (h->move_state != 0 && h->move_state != 13)
            h->move_state = 24;
        break;
    case 19:
        if (standing(h)) {
            // Unlike in action 11, desired_heading is here the turn still to make, and each large
            // turn takes 90 degrees off it. From 120 degrees a right turn in state 26 leaves 30,
            // which the next standing pass makes with state 28.
            int32_t w = static_cast<int32_t>(human->desired_heading);
            const int32_t right_angle = static_cast<int32_t>(degrees_90);
            if (w <= -right_angle) {
                set_sequence(h, 83);
                h->move_state = 25;
                human->desired_heading += degrees_90;
            } else if (w >= right_angle) {
                set_sequence(h, 84);
                h->move_state = 26;
                human->desired_heading -= degrees_90;
            } else if (w < 0) {
                set_sequence(h, 85);
                h->move_state = 27;
            } else {
                set_sequence(h, 86);
                h->move_state = 28;
            }
            human->speed = 0;
            smooth_animation_transition(h, 1000);
        }
        break;
    default:
        debug_log_fatal_short("Unknown action state");
        return;
    }
    // Reached also by the actions that start nothing, such as 8 and 12, so a move already under
    // way goes on.
    carrier_perform_move_states(human, carrier, slot, station);
}

} // namespace skarn
