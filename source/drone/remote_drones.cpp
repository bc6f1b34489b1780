// source/drone/remote_drones.cpp
#include "source/drone/remote_drones.h"

#include <cstring>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "source/drone/drone.h"
#include "source/drone/shipair.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/warmodel/warmodel.h"

namespace skarn {

// Ties the drones of a networked mission to its players. Packets name a drone by task and number,
// and the lookups here walk the planned task list to find it. Allocation gives a found drone its
// side, takes it off its carrier and changes its shape, or makes it the local player's and points
// the flight model at it. The remaining functions update, rebuild or clear the drones in the task
// lists, and several network notices are empty or return constants.
static drone_record* drone_numbered(task_record* task, int32_t drone_number)
{
    for (drone_record* d = task->first_drone; d; d = d->next)
        if (d->number_in_task == drone_number)
            return d;
    return nullptr;
}

drone_record* find_drone_given_droneid_and_taskid(int32_t task_number, int32_t drone_number)
{
    task_record* task = first_planned_task;
    while (task && task->task_number != task_number)
        task = task->next;
    if (!task)
        return nullptr;
    if (drone_record* d = drone_numbered(task, drone_number))
        return d;
    // Members are searched only when none of the task's own drones matches, and only one level
    // deep.
    for (drone_record* d = task->first_drone; d; d = d->next)
        for (drone_record* m = d->first_member; m; m = m->next)
            if (m->number_in_task == drone_number)
                return m;
    return nullptr;
}

int32_t notify_remote_user_of_kill(int32_t x) { return x; }

const char* user_name_for_drone(const drone_record*) { return "not done"; }

static void set_side_in_war_model(drone_record* drone, int32_t side)
{
    // The object leaves the war model under its old side and re-enters under the new one, so the
    // side bits must change between the two calls.
    war_model_remove_mobile_object(&drone->object);
    drone->object.flags = (drone->object.flags & ~instance_side_mask) |
                          (static_cast<uint32_t>(side & 3) << instance_side_shift);
    war_model_place_mobile_object(&drone->object);
}

int32_t allocate_remote_drone(int32_t drone_number, int32_t shape, int32_t task_position)
{
    constexpr int32_t allied = 1, enemy = 2;
    if (!connection_mode)
        return 0;
    task_record* task = first_planned_task;
    for (int32_t i = 0; task && i < task_position; i++)
        task = task->next;
    // A negative position skips the loop and would leave the first task selected, so it is refused
    // here.
    if (!task || task_position < 0)
        return 0;
    drone_record* drone = drone_numbered(task, drone_number);
    if (!drone)
        return 0;
    // Modes 2 and 3 make every remote player allied. Mode 5 sets the tasks against each other:
    // position 0 is allied, any other enemy. The remaining modes leave enemy.
    int32_t side = enemy;
    switch (game_mode) {
    case 0:
        debug_log_fatal_long("GAME SINGLE PLAYER IN ALLOCATE DRONES", __FILE__, __LINE__);
        break;
    case 2:
    case 3:
        side = allied;
        break;
    case 5:
        side = task_position == 0 ? allied : enemy;
        break;
    default:
        break;
    }
    set_side_in_war_model(drone, side);
    // Does nothing for a drone that is not aboard a ship.
    drone_take_off_from_carrier(drone);
    set_drone_object_number(drone, shape);
    return 1;
}

int32_t allocate_user_drone()
{
    constexpr int32_t two_task_product = 3;
    task_record* first = first_planned_task;
    // Only the user's task moves to the second one; the drone below is still taken from the first.
    if (product_number == two_task_product && first && first->next)
        set_user_task(first->next);
    drone_record* drone = first ? drone_numbered(first, 0) : nullptr;
    if (!drone)
        return 0;
    user_drone = drone;
    drone->driver = 0;
    // The flight model now works directly on the drone's own object and position, so the record
    // must stay in place while the player flies it. Both pointers are set before the model is
    // repositioned.
    model_3d = &drone->object;
    model_vp = &drone->position;
    reposition_model();
    return 1;
}

void update_remote_drones()
{
    if (!connection_mode)
        return;
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            if (d != user_drone && !d->dead)
                set_mobile_object(&d->object, 0, 0, 0);
}

void revive_multi_drone(drone_record* drone, int32_t shape)
{
    if (!drone)
        return;
    int32_t variable[200] = {};
    int32_t rebuilt;
    // A wrecked shape is mapped back to one of three whole ones: 103 becomes 64, 607 becomes 990,
    // and anything unlisted becomes 606.
    if (shape == 64 || shape == 103) {
        rebuilt = 64;
    } else if (shape == 222 || shape == 607 || shape == 990) {
        rebuilt = 990;
        variable[0] = 1009;
    } else {
        rebuilt = 606;
        variable[15] = 1034;
    }
    // The object is torn down and built anew, so its owner link is carried across by hand; without
    // it the object would no longer lead back to its drone.
    void* owner = drone->object.owner;
    destruct_3d_object(&drone->object);
    construct_3d_object(rebuilt, &drone->object, &drone->position, variable);
    drone->object.owner = owner;
    drone->dead = 0;
    drone->weapon_bytes = 0;
    drone->weapon_byte = 0;
    // The destroyed mark and the dead flag must be gone before the object is placed in the world
    // again.
    drone->object.flags &= ~instance_destroyed;
    place_mobile_object(&drone->object);
}

void remove_unallocated_drone()
{
    constexpr int32_t enemy = 2;
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next) {
            int32_t shape = d->object.shape;
            // The choice is by shape alone: these three stay in the game on the enemy side, and
            // every other drone in the task lists is marked destroyed and taken out of the world.
            if (shape == 473 || shape == 994 || shape == 995) {
                set_side_in_war_model(d, enemy);
            } else {
                d->object.flags |= instance_destroyed;
                remove_mobile_object(&d->object);
            }
        }
}

void update_remote_weapons(drone_record*, int32_t)
{
    debug_log_fatal_long("remote drone can't fire weapon requested.", __FILE__, __LINE__);
}

int32_t check_for_remote_kill() { return -1; }
void initialise_network_users() {}
void initialise_multi_player_kill_record() {}
void notify_remote_users_of_position() {}
void notify_remote_users_of_flare() {}
void notify_remote_users_of_chaff() {}

} // namespace skarn
