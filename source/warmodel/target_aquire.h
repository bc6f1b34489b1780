// source/warmodel/target_aquire.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Drops the drone's target: a fixed-point handle is freed, the attack and acquisition flags
// cleared (the retreat flag too unless the task fights in a battle cell) and the next search
// made due at once.
void drone_release_target(drone_record* drone);

// The lock an air drone holds on its target. Until the war model's searches are built the target
// and the lock bits stay as they are.
void check_air_drone_target_lock(drone_record* drone);

// Target acquisition, called by the war model's combat step on the drone's frame. Until the
// rules by task type are built every aircraft looks for air targets as a fighter does, and the
// air-defence vehicles, ships and artillery look for none.
void air_drone_aquire_target(drone_record* drone);
void basic_aircraft_aquire_target(drone_record* drone);
void drone_aquire_air_target(drone_record* drone);
void artillery_drone_aquire_target(drone_record* drone);

struct task_record;
// A random living drone of the task: the k-th whose dead flag is clear, k = war_model_random()
// mod (the task's live count) + 1, counting each drone followed by its formation members; none
// when the task has no live drone.
drone_record* get_random_drone_in_task(task_record* task);

// Drone target acquisition.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void init_atarget_designate_time();

} // namespace skarn
