// source/warmodel/target_aquire.cpp
#include "source/warmodel/target_aquire.h"

#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/weapons/weapons.h"
#include "source/calllog.h"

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

void check_air_drone_target_lock(drone_record*) {}

void init_atarget_designate_time() { note_call("init_atarget_designate_time"); }

} // namespace skarn
