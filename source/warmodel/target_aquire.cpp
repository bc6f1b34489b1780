// source/warmodel/target_aquire.cpp
#include "source/warmodel/target_aquire.h"

#include "library/maths/matrix.h"

#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/calllog.h"
#include "source/warmodel/target_search.h"
#include "source/warmodel/warmodel.h"
#include "library/system/timer.h"
#include "source/weapons/weapons.h"

namespace skarn {

void drone_release_target(drone_record* drone)
{
    if (!drone)
        return;
    if (drone->target && drone->target->type == target_kind_fixed_point)
        release_target_sanely(drone->target);
    drone->target = nullptr;
    drone->flags &= ~(drone_flag_attacking | drone_flag_target_acquired | 1u << 9);
    if (!drone->task || !drone->task->battle_cell)
        drone->flags &= ~drone_flag_retreat;
    drone->reaction_time = 0;
}

void basic_aircraft_aquire_target(drone_record* drone)
{
    if (drone->target || drone->attention_level == 0)
        return;
    const int32_t opposing = get_drone_side(drone) == 1 ? 2 : 1;
    const vec3d at = {drone->position.x, drone->position.y, drone->position.z};
    target_handle* found = get_random_air_target_in_range(&at, opposing, drone->weapon_ranges[3], drone->attention_level);
    if (!found)
        return;
    if (!line_of_sight_on_target(&drone->own_handle, found)) {
        drone->flags &= ~drone_flag_attacking;
        return;
    }
    drone->reaction_time = game_clock_time + 12000;
    drone->flags |= drone_flag_attacking;
    drone->flags &= ~drone_flag_retreat;
    drone->target = found;
}

void air_drone_aquire_target(drone_record* drone)
{
    if (game_clock_time < drone->reaction_time)
        return;
    basic_aircraft_aquire_target(drone);
}

void drone_aquire_air_target(drone_record*) {}
void artillery_drone_aquire_target(drone_record*) {}

void check_air_drone_target_lock(drone_record*) {}

drone_record* get_random_drone_in_task(task_record* task)
{
    if (!task || task->live_count <= 0)
        return nullptr;
    int32_t k = war_model_random() % task->live_count + 1;
    for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
        if (!d->dead && --k == 0)
            return d;
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
            if (!m->dead && --k == 0)
                return m;
    }
    return nullptr;
}

void init_atarget_designate_time() { note_call("init_atarget_designate_time"); }

} // namespace skarn
