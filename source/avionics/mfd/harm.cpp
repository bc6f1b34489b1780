// source/avionics/mfd/harm.cpp
#include "source/avionics/mfd/harm.h"

#include "source/weapons/targets.h"

namespace skarn {

void harm_make_target_current_ground_target(drone_record* drone, gameplay_object* site)
{
    if (!drone && !site)
        current_target.type = target_kind_none;
    harm_current_ground_target_drone = drone;
    harm_current_ground_target_gameplay_object = site;
}

} // namespace skarn
