// source/warmodel/warmodel.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;
struct drone_record;

// ---- The war model's hooks into the mobile-object map -----------------------------------------
// Installed with set_user_place_mobile_object and set_user_remove_mobile_object. The war model
// keeps its per-sector record of drones in step through them; until it is built they only
// note each call.

void war_model_place_mobile_object(object_3d_instance* instance);
void war_model_remove_mobile_object(object_3d_instance* instance);

struct war_model_hook_call {
    object_3d_instance* instance;
    int32_t placed;                 // 1 place, 0 remove
};
constexpr int32_t war_model_hook_call_capacity = 64;
// The latest calls, oldest first; calls beyond the capacity are counted but not kept.
extern war_model_hook_call war_model_hook_calls[war_model_hook_call_capacity];
extern int32_t war_model_hook_call_count;

// The war model's own generator: its state, 1 after initialise_war_model.
extern int32_t war_model_random_number;
// A non-negative random value (30 bits, bit 15 clear); returns the state before the call and
// leaves the shared library seed at the generator's second step.
int32_t war_model_random();
int32_t get_warmodel_random_seed();
void set_warmodel_random_seed(int32_t value);

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h). The
// initialisation already restarts the generator.
void initialise_war_model();
void update_war_model();
void deinitialise_war_model();
// A Move/Fire drone at the waypoint before its target waypoint fires at the target's sector.
void move_fire_drone_action(drone_record* drone);

} // namespace skarn
