// source/drone/task.cpp
#include "source/drone/task.h"

namespace skarn {

// Two file-local pointers, both null at program start, hold the head of the task list and the
// player's task for the accessors below.
static task_record* first_task;
static task_record* user_task;

task_record* get_first_task() { return first_task; }
void set_first_task(task_record* task) { first_task = task; }
task_record* get_user_task() { return user_task; }
void set_user_task(task_record* task) { user_task = task; }

} // namespace skarn
