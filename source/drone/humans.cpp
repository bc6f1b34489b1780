// source/drone/humans.cpp
#include "source/drone/humans.h"

#include <cstdlib>

#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/human_actions.h"
#include "source/drone/human_moves.h"
#include "source/drone/movement_files.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/warmodel/target_aquire.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Gives human, gun and stretcher drones their record, steps teams and gun posts, passes waypoint
// orders to the formation and carries out deaths. The record hangs on the drone's class_record and
// is read through get_human_record, which yields null for other shapes, so set-up has to run
// before a step has any effect. Stepping, deployment and the choice of a new leader share one
// walk, get_next_human_in_team, which starts at the leader and follows the drone links. The
// passenger count and the next death sequence are globals shared by all humans.
int32_t number_of_passengers_in_morv;
int32_t death_animation;

bool is_human_shape(int32_t shape)
{
    return shape == 640 || shape == 743 || (shape >= 916 && shape <= 921) || shape == 984 ||
           (shape >= 987 && shape <= 989) || shape == 1307 || shape == 1658 || shape == 1661 || shape == 1673;
}

// get_human_record relies on this list: a shape missing here reads as having no record, even when
// its class_record is set.
bool has_human_record(int32_t shape)
{
    return is_human_shape(shape) || shape == 852 || shape == 966 || shape == 1013;
}

human_record* get_human_record(const drone_record* drone)
{
    // The cast below has no type check of its own, so the shape has to vouch for what class_record
    // points to.
    if (!drone || !has_human_record(drone->object.shape))
        return nullptr;
    return static_cast<human_record*>(drone->class_record);
}

human_record* allocate_human_data()
{
    // Set-up depends on the zeroes: flags are or-ed into, and pointers that a shape never fills
    // must read as null.
    auto* h = static_cast<human_record*>(std::calloc(1, sizeof(human_record)));
    if (!h)
        debug_log_fatal_long("Out of memory", "\\source\\drone\\humans", __LINE__);
    return h;
}

void free_human_data(drone_record* drone)
{
    human_record* h = get_human_record(drone);
    if (!h)
        return;
    // The flash returns only to an empty slot, so a part already attached there is not
    // overwritten.
    if (h->flash_part && h->item && h->item->sub_objects && !h->item->sub_objects[0])
        h->item->sub_objects[0] = h->flash_part;
    std::free(h);
    // With the pointer cleared, a second call finds no record and frees nothing.
    drone->class_record = nullptr;
}

// ---- Skeleton ---------------------------------------------------------------------------------

static object_3d_instance* sub_object(object_3d_instance* o, int32_t i)
{
    // The child count is held in the masked bits of flags; an index at or beyond it gives null
    // instead of reading past the array.
    if (!o || !o->sub_objects || i >= static_cast<int32_t>(o->flags & instance_sub_object_count_mask))
        return nullptr;
    return o->sub_objects[i];
}

// Level 1 is the limb itself, level 2 its first child, level 3 that child's first child.
static object_3d_instance* joint(drone_record* drone, int32_t limb, int32_t level)
{
    object_3d_instance* o = sub_object(&drone->object, limb);
    // A missing child ends the descent with null, which matrix_of then turns into a null matrix.
    for (int32_t l = 1; l < level && o; l++)
        o = sub_object(o, 0);
    return o;
}

static int32_t* matrix_of(object_3d_instance* o)
{
    // The pointer leads into the object's own relative data, not to a copy, so it is valid only as
    // long as that object.
    return o && o->relative ? o->relative->matrix : nullptr;
}

// Takes the muzzle flash (the item's first child) off the object and keeps it.
static void hide_flash(human_record* h)
{
    // A slot already emptied gives null here, so hiding twice keeps the part stored the first
    // time.
    object_3d_instance* flash = sub_object(h->item, 0);
    if (!flash)
        return;
    h->flash_part = flash;
    // Only the pointer is cleared; the child count stays, so slot 0 remains available for putting
    // the flash back.
    h->item->sub_objects[0] = nullptr;
}

void initialise_human(drone_record* drone)
{
    human_record* h = allocate_human_data();
    if (!h)
        return;
    drone->class_record = h;
    const int32_t shape = drone->object.shape;

    // The row order fixes the meaning of each joint_matrices index: 0-1 belong to limb 3, 2-4 to
    // limb 1, 5-6 to limb 2 and 7-9 to limb 0. Index 4, for example, is {1, 3}, two children below
    // limb 1.
    static constexpr struct {
        int32_t limb, level;
    } joints[10] = {{3, 1}, {3, 2}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {0, 1}, {0, 2}, {0, 3}};
    for (int32_t j = 0; j < 10; j++)
        h->joint_matrices[j] = matrix_of(joint(drone, joints[j].limb, joints[j].level));
    h->item = joint(drone, 3, 3);
    if (shape == 1307) {
        // The two-wand crew: both wands follow their arms.
        h->second_item = joint(drone, 2, 3);
        h->deck_crew_item = h->item;
        h->item_matrix = matrix_of(h->item);
        h->second_item_matrix = matrix_of(h->second_item);
    }
    if (shape != 640 && shape != 743 && shape != 984)
        h->flags |= human_flag_armed;
    // Needs h->item, so it has to follow the joint look-up above.
    if (shape == 916 || shape == 919 || shape == 987)
        hide_flash(h);

    h->move_state = 0;
    h->action_state = 0;
    h->departure_time = h->fidget_time = game_clock_time;
    h->sequence = h_def(drone);
    // A new human leads itself, and the team walk takes it for the start of another team until
    // leader names a different drone.
    h->leader = drone;
    h->animation_clock = 0;
    h->check_time = 0;
    h->transition_time = 0;
    h->flags = (h->flags | human_flag_leader | human_flag_articulate) & ~(human_flag_articulate_kept | human_variant_mask);
}

void initialise_dshk(drone_record* gun)
{
    human_record* h = allocate_human_data();
    if (!h)
        return;
    gun->class_record = h;
    h->flags |= human_flag_armed;
    // A gun has no limbs: its item is the first child of the object itself, and the flash is the
    // first child of that.
    h->item = sub_object(&gun->object, 0);
    hide_flash(h);
    h->check_time = 0;
    // Being its own leader makes the team walk stop at a gun reached through next.
    h->leader = gun;
    h->barrel_matrix = matrix_of(h->item);
}

void initialise_stretcher(drone_record* stretcher)
{
    // The leader stays null here, so the self-leader test does not stop the team walk at a
    // stretcher; update_human breaks off at the rear bearer instead.
    stretcher->class_record = allocate_human_data();
}

void init_human_shared_data()
{
    note_call("init_human_shared_data");
    // The first death of a flight therefore plays sequence 23.
    death_animation = 0;
}

// ---- The team -------------------------------------------------------------------------------

drone_record* get_next_human_in_team(drone_record* drone)
{
    if (!drone)
        return nullptr;
    // A drone with members leads down to the first of them; one without goes on along next.
    if (drone->first_member)
        return drone->first_member;
    drone_record* next = drone->next;
    if (!next || next->drone_class != human_class)
        return nullptr;
    // A drone of the task list that leads itself starts another team.
    human_record* h = get_human_record(next);
    if (!h || h->leader == next)
        return nullptr;
    return next;
}

void operate_dshk(drone_record* gun)
{
    human_record* g = get_human_record(gun);
    if (!g)
        return;
    drone_record* gunner = gun->first_member;
    human_record* m = get_human_record(gunner);
    // Runs once, on the gun's first step, because it reads the gunner, heading and first waypoint.
    if (!(g->flags & human_flag_set_up)) {
        if (m) {
            gunner->position.z = 0;
            m->flags |= human_flag_gunner;
            // kill_human_drone follows this pointer from a dead gunner to the gun it has to
            // silence.
            m->vehicle = gun;
            m->sequence = gun->object.shape == 852 ? 50 : 51;
            m->animation_clock = 0;
        }
        // The barrel carries the heading from now on.
        get_transformation_matrix(0, 0, 0, gun->position.matrix);
        if (g->barrel_matrix)
            get_transformation_matrix(gun->heading, 0, 0, g->barrel_matrix);
        // The first waypoint's delay holds back the first target search: at clock 20000 with a
        // delay of 5000, the gun searches once the clock passes 25000. Later searches are at least
        // 1000 apart.
        g->check_time = game_clock_time + (gun->first_waypoint ? get_waypoint_delay_time(gun->first_waypoint) : 0);
        g->flags |= human_flag_set_up;
    }
    // Comes before the test for a dead gunner, so the flash is still updated after his death.
    update_muzzle_flash(g);
    if (g->flags & human_flag_gunner_dead) {
        // The dead gunner is cycled until cycle_human returns 2; the finished flag then ends the
        // cycling. A gun whose gunner is gone finishes at once.
        if (!(g->flags & human_flag_gunner_finished) && (!gunner || cycle_human(gunner) == 2))
            g->flags |= human_flag_gunner_finished;
        return;
    }
    if (game_clock_time > g->check_time) {
        g->check_time = game_clock_time + 1000;
        human_acquire_air_or_ground_target(gun);
    }
    // Tested on every step, so the gun keeps following its target between searches.
    if (gun->target)
        make_dshk_track_the_target(gun);
}

void update_human(drone_record* leader)
{
    note_call("update_human");
    if (!leader)
        return;
    if (leader->object.shape == 852 || leader->object.shape == 966) {
        operate_dshk(leader);
        return;
    }
    perform_action_states(leader);
    for (drone_record* d = get_next_human_in_team(leader); d; d = get_next_human_in_team(d)) {
        perform_action_states(d);
        // The stretcher follows its rear bearer and is no human.
        human_record* h = get_human_record(d);
        // Tested after the bearer's own step, so he still acts before the walk ends.
        if (h && (h->flags & human_flag_rear_bearer))
            break;
    }
}

void perform_leader_waypoint_arrival(drone_record* leader)
{
    human_record* h = get_human_record(leader);
    waypoint_record* w = leader->current_waypoint;
    if (!h || !w)
        return;
    // Only the leader's record receives the departure time: the clock at arrival plus the
    // waypoint's delay.
    h->departure_time = game_clock_time + get_waypoint_delay_time(w);
    switch (w->type) {
    case 1: case 2: case 7: case 10: case 15:
        give_order_to_formation(leader, 0);
        break;
    case 11: case 12: case 13:
        give_order_to_formation(leader, 4);
        break;
    case 14:
        // The wish to board is set before order 1 goes out to the formation.
        tell_troops_to_want_to_board(leader);
        give_order_to_formation(leader, 1);
        break;
    default:
        debug_log_fatal_short("Leader reached NON-HUMAN waypoint! (%d)", w->type);
    }
}

void leader_start_moving_to_next_waypoint(drone_record* leader)
{
    waypoint_record* next = leader->current_waypoint ? get_next_waypoint(leader->current_waypoint) : nullptr;
    // After the last waypoint the route starts again at the first. Without any waypoints the
    // current one stays null, yet order 2 is still given.
    leader->current_waypoint = next ? next : leader->first_waypoint;
    give_order_to_formation(leader, 2);
}

void set_human_deploy(drone_record* leader)
{
    note_call("set_human_deploy");
    for (drone_record* d = leader; d; d = get_next_human_in_team(d)) {
        if (human_record* h = get_human_record(d))
            h->flags |= human_flag_deploy;
        // Set on drones without a record too, unlike the deploy flag.
        d->flags |= drone_flag_not_placed;
    }
}

// ---- Death ----------------------------------------------------------------------------------

void actually_kill_him(drone_record* drone)
{
    // The destroyed bit marks a death already begun and keeps the task's live_count from dropping
    // twice for one drone.
    if (drone->object.flags & instance_destroyed)
        return;
    drone->dead = 1;
    drone->object.flags |= instance_destroyed;
    if (drone->task)
        drone->task->live_count--;
    drone->speed = 0;
    drone_release_target(drone);
    human_record* h = get_human_record(drone);
    if (!h)
        return;
    h->action_state = 8;
    h->move_state = 11;
    h->animation_clock = 0;
    // The eight sequences 23 to 30 are taken in turn: a counter of 7 gives 30, then wraps to 0 so
    // the next death gives 23.
    h->sequence = 23 + death_animation;
    death_animation = (death_animation + 1) % 8;
}

void kill_human_drone(drone_record* drone, drone_record* killer)
{
    if (!drone || (drone->object.flags & instance_destroyed))
        return;
    // Marks the drone destroyed before its team mates are dealt with, so a kill that comes back to
    // this drone ends at the test above.
    actually_kill_him(drone);
    human_record* h = get_human_record(drone);
    if (!h)
        return;
    if (h->flags & human_flag_fast_death)
        fast_forward_human(drone);
    if (h->flags & human_flag_gunner) {
        if (human_record* gun = get_human_record(h->vehicle))
            gun->flags |= human_flag_gunner_dead;
        return;
    }
    // Losing the rear bearer ends the whole stretcher team: the stretcher, which is next after
    // him, and the leader go too.
    if (h->flags & human_flag_rear_bearer) {
        if (drone->next)
            kill_remote_3d_instance(&drone->next->object, killer);
        if (h->leader)
            kill_remote_3d_instance(&h->leader->object, killer);
        return;
    }
    if (h->flags & human_flag_stretcher_leader) {
        if (drone_record* bearer = drone->first_member) {
            // Read before the bearer is killed, so the stretcher is found without relying on his
            // links afterwards.
            drone_record* stretcher = bearer->next;
            kill_remote_3d_instance(&bearer->object, killer);
            if (stretcher)
                kill_remote_3d_instance(&stretcher->object, killer);
        }
        return;
    }
    // An ordinary member has no role to hand on.
    if (!(h->flags & human_flag_leader))
        return;
    // The first living human after it leads; its members keep naming the old leader.
    for (drone_record* d = get_next_human_in_team(drone); d; d = get_next_human_in_team(d)) {
        if (d->object.flags & instance_destroyed)
            continue;
        if (human_record* n = get_human_record(d))
            n->flags |= human_flag_leader;
        return;
    }
}

// ---- Passengers -----------------------------------------------------------------------------

void set_number_of_passengers(int32_t n)
{
    // The count is not tied to any drone record, so code that boards or removes a human has to
    // adjust it separately.
    number_of_passengers_in_morv = n;
}

int32_t get_number_of_passengers()
{
    return number_of_passengers_in_morv;
}

void inc_number_of_passengers()
{
    number_of_passengers_in_morv++;
}

void dec_number_of_passengers()
{
    number_of_passengers_in_morv--;
}

} // namespace skarn
