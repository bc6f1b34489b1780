// source/avionics/mfd/harm.cpp
#include "source/avionics/mfd/harm.h"

#include "source/calllog.h"
#include "source/weapons/targets.h"

namespace skarn {

int32_t temporary_harm_override_selected;

void as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats()
{
    note_call("as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats");
}

void harm_make_target_current_ground_target(drone_record* drone, gameplay_object* site)
{
    if (!drone && !site)
        current_target.type = target_kind_none;
    harm_current_ground_target_drone = drone;
    harm_current_ground_target_gameplay_object = site;
}

void mfd_harm_display(const mfd_viewport&, int32_t) {}
void initialise_mfd_harm() {}
void display_harm_status() {}

} // namespace skarn
