// source/warmodel/target_aquire.cpp
#include "source/warmodel/target_aquire.h"

#include "library/maths/matrix.h"

#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "library/maths/trig.h"
#include "source/calllog.h"
#include "source/warmodel/cap.h"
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
    if (get_effective_task_type(drone) == 15)
        cap_drone_aquire_target(drone);
    else
        basic_aircraft_aquire_target(drone);
}

static vec3d waypoint_point(const waypoint_record* w)
{
    return {w->x, w->y, w->z};
}

int32_t target_proximity_to_flight_path(drone_record* drone, target_handle* target)
{
    const waypoint_record* current = drone->current_waypoint;
    const waypoint_record* previous = drone->previous_waypoint;
    if (!current || !previous)
        return 0x7FFFFFFF;
    int32_t at[3];
    get_target_position(target, at);
    const vec3d t = {at[0], at[1], at[2]};
    const vec3d from = waypoint_point(previous), to = waypoint_point(current);
    int32_t d = get_3d_perpendicular_distance_of_point_from_line(&from, &to, &t);
    if (d == 0x7FFFFFFF && current->next) {
        const vec3d after = waypoint_point(current->next);
        d = get_3d_perpendicular_distance_of_point_from_line(&to, &after, &t);
    }
    if (d == 0x7FFFFFFF)
        d = get_approx_2d_range(at[0] - current->x, at[1] - current->y);
    return d;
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
