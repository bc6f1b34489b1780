// source/warmodel/warmodel.cpp
#include "source/warmodel/warmodel.h"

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

} // namespace skarn
