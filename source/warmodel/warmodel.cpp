// source/warmodel/warmodel.cpp
#include "source/warmodel/warmodel.h"

#include "library/maths/random.h"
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

int32_t war_model_random_number = 1;

int32_t war_model_random()
{
    uint32_t s = static_cast<uint32_t>(war_model_random_number);
    random_number_seed = s;
    uint32_t a = lcg_step(&random_number_seed);
    uint32_t b = lcg_step(&random_number_seed);
    war_model_random_number = static_cast<int32_t>((a & 0x7FFF0000u) | ((b >> 16) & 0x7FFFu));
    return static_cast<int32_t>(s);
}

int32_t get_warmodel_random_seed()
{
    return war_model_random_number;
}

void set_warmodel_random_seed(int32_t value)
{
    war_model_random_number = value;
}

void initialise_war_model()
{
    note_call("initialise_war_model");
    war_model_random_number = 1;
}
void update_war_model() { note_call("update_war_model"); }
void deinitialise_war_model() { note_call("deinitialise_war_model"); }
void move_fire_drone_action(drone_record*) { note_call("move_fire_drone_action"); }

} // namespace skarn
