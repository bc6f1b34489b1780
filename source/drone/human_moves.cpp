// source/drone/human_moves.cpp
#include "source/drone/human_moves.h"

#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"

namespace skarn {

void articulate_because_visible(object_3d_instance* instance, int32_t level_of_detail)
{
    if (!instance || level_of_detail >= 2 || !(instance->flags & instance_drone_object) || !instance->owner)
        return;
    auto* drone = static_cast<drone_record*>(instance->owner);
    if (&drone->object != instance || !is_human_shape(instance->shape))
        return;
    human_record* h = get_human_record(drone);
    if (!h || !(h->flags & (human_flag_articulate | human_flag_articulate_kept)))
        return;
    operate_human_body(drone);
    h->flags &= ~(human_flag_articulate | human_flag_articulate_kept);
}

} // namespace skarn
