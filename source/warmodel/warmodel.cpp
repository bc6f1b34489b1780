// source/warmodel/warmodel.cpp
#include "source/warmodel/warmodel.h"

#include "source/calllog.h"

namespace skarn {

war_model_hook_call war_model_hook_calls[war_model_hook_call_capacity];
int32_t war_model_hook_call_count;

static void note_call(object_3d_instance* instance, int32_t placed)
{
    if (war_model_hook_call_count < war_model_hook_call_capacity)
        war_model_hook_calls[war_model_hook_call_count] = {instance, placed};
    war_model_hook_call_count++;
}

void war_model_place_mobile_object(object_3d_instance* instance)
{
    note_call(instance, 1);
}

void war_model_remove_mobile_object(object_3d_instance* instance)
{
    note_call(instance, 0);
}

void initialise_war_model() { note_call("initialise_war_model"); }
void update_war_model() { note_call("update_war_model"); }
void deinitialise_war_model() { note_call("deinitialise_war_model"); }
void move_fire_drone_action(drone_record*) { note_call("move_fire_drone_action"); }

} // namespace skarn
