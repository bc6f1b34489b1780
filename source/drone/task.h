// source/drone/task.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// A group of drones with one job and side, in a linked task list.
struct task_record {
    task_record* previous;
    task_record* next;
    drone_record* first_drone;
};

task_record* get_first_task();
void set_first_task(task_record* task);
// The task the player's aircraft belongs to; null when the mission has none.
task_record* get_user_task();
void set_user_task(task_record* task);

} // namespace skarn
