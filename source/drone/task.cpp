// source/drone/task.cpp
#include "source/drone/task.h"

#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/menus/maps/map.h"

namespace skarn {

const char* const task_names[task_types] = {
    "Unknown", "Battlefield Air Interdiction", "Strategic Interdiction", "Counter Air Operations",
    "Defence Suppression", "Strike Operations", "Offensive Sweep", "Escort Cover", "Tank Formation",
    "Ground Vehicle", "Artillery - Fixed Point", "Artillery - Recon", "Move/Fire", "Strategic Bombing",
    "Tactical Bombing", "Combat Air Patrol", "Artillery - Line of Sight", "Boat Squadron",
    "Laser Guided Bombing", "Artillery - Air Defence", "Fortifications", "Ground Vehicle - Looping",
    "Evacuation - Air Defence", "Aircraft Carrier Group", "Airfield", "Reconnaissance",
    "The End (Shouldn't see this)",
};

const char* const role_task_names[task_types] = {
    "Role - Unknown", "Role - Battlefield Air Interdiction", "Role - Strategic Interdiction",
    "Role - Counter Air Operations", "Role - Defence Suppression", "Role - Strike Operations",
    "Role - Offensive Sweep", "Role - Escort Cover", "Role - Tank Formation", "Role - Ground Vehicle",
    "Role - Artillery - Fixed Point", "Role - Artillery - Recon", "Role - Move/Fire", "Role - Strategic Bombing",
    "Role - Tactical Bombing", "Role - Combat Air Patrol", "Role - Artillery - Line of Sight",
    "Role - Boat Squadron", "Role - Laser Guided Bombing", "Role - Artillery - Air Defence",
    "Role - Fortifications", "Role - Ground Vehicle - Looping", "Role - Evacuation - Air Defence",
    "Role - Aircraft Carrier Group", "Role - Airfield", "Role - Reconnaissance",
    "Role - The End (Shouldn't see this)",
};

task_record* first_planned_task;
task_record* current_task;
task_record* user_task;
int32_t number_of_tasks;
int32_t command_number_of_tasks;
int32_t command_aircraft_reserve_total;
task_record* command_master_template_tasks;
task_record* command_user_template_tasks;
task_record* command_current_situation_tasks;
task_record* command_user_designed_tasks;
task_record* command_real_time_tasks;
task_record* save_first_planned_task_pointer;
task_record* save_current_task_pointer;
task_record* save_user_task_pointer;

static bool exit_registered;

static void free_task(task_record* task)
{
    for (char*& text : task->intelligence_strings) {
        std::free(text);
        text = nullptr;
    }
    std::free(task);
}

// ---- Life cycle ---------------------------------------------------------------------------------

task_record* create_task()
{
    if (!exit_registered) {
        register_exit(quick_and_dirty_destruction_of_all_tasks);
        exit_registered = true;
    }
    auto* task = static_cast<task_record*>(std::calloc(1, sizeof(task_record)));
    if (!task) {
        debug_log_fatal_long("No memory for a task", "\\source\\drone\\task", 120);
        return nullptr;
    }
    if (!first_planned_task) {
        first_planned_task = task;
        current_task = task;
    } else {
        task_record* tail = get_final_task(first_planned_task);
        tail->next = task;
        task->previous = tail;
    }
    task->random_task = 100;
    task->task_number = number_of_tasks++;
    task->task_id = command_number_of_tasks++;
    return task;
}

void destroy_task(task_record* task, int32_t carrier)
{
    while (task->first_drone)
        destroy_drone(task->first_drone, carrier);
    if (user_task == task)
        user_task = nullptr;
    if (current_task == task)
        current_task = task->next ? task->next : task->previous;
    if (task->previous)
        task->previous->next = task->next;
    else if (first_planned_task == task)
        first_planned_task = task->next;
    if (task->next)
        task->next->previous = task->previous;
    free_task(task);
    number_of_tasks--;
    quick_yield();
}

void destroy_all_tasks()
{
    if (!first_planned_task)
        return;
    while (first_planned_task)
        destroy_task(first_planned_task, 0);
    tidy_drone_records();
    tidy_waypoint_records();
}

task_record* copy_task(task_record* source, int32_t link)
{
    task_record* task = create_task();
    task_record* previous = task->previous;
    if (!link) {
        if (previous)
            previous->next = nullptr;
        else
            first_planned_task = nullptr;
        if (current_task == task)
            current_task = first_planned_task;
    }
    char* keep_strings[8];
    std::memcpy(keep_strings, task->intelligence_strings, sizeof(keep_strings));
    *task = *source;
    // The texts belong to each task on its own.
    for (int32_t i = 0; i < 8; i++) {
        task->intelligence_strings[i] = keep_strings[i];
        set_intelligence_string(task, i, source->intelligence_strings[i]);
    }
    task->previous = link ? previous : nullptr;
    task->next = nullptr;
    task->drone_count = 0;
    task->live_count = 0;
    task->first_drone = nullptr;
    for (drone_record* d = source->first_drone; d; d = d->next)
        copy_drone(d, task);
    return task;
}

static void free_list(task_record*& head)
{
    task_record* t = head;
    while (t) {
        task_record* next = t->next;
        free_task(t);
        number_of_tasks--;
        t = next;
    }
    head = nullptr;
    quick_yield();
}

void quick_and_dirty_destruction_of_all_tasks()
{
    // The current list is one of the five, or a list being planned of its own.
    task_record* planned = first_planned_task;
    bool planned_is_named = !planned || planned == command_master_template_tasks ||
                            planned == command_user_template_tasks || planned == command_current_situation_tasks ||
                            planned == command_user_designed_tasks || planned == command_real_time_tasks;
    task_record** lists[] = {&command_master_template_tasks, &command_user_template_tasks,
                             &command_current_situation_tasks, &command_user_designed_tasks,
                             &command_real_time_tasks};
    for (task_record** list : lists) {
        task_record* head = *list;
        for (task_record** other : lists)
            if (other != list && *other == head)
                *other = nullptr;
        free_list(*list);
    }
    if (!planned_is_named)
        free_list(planned);
    first_planned_task = nullptr;
    user_drone = nullptr;
    current_drone = nullptr;
    debug_drone = nullptr;
    current_task = nullptr;
    user_task = nullptr;
}

// ---- The current list -------------------------------------------------------------------------

task_record* get_first_task() { return first_planned_task; }
void set_first_task(task_record* task) { first_planned_task = task; }
void set_null_first_task() { first_planned_task = nullptr; }
task_record* get_next_task(task_record* task) { return task ? task->next : nullptr; }
task_record* get_last_task(task_record* task) { return task ? task->previous : nullptr; }

task_record* get_final_task(task_record* task)
{
    while (task && task->next)
        task = task->next;
    return task;
}

task_record* get_first_non_user_task()
{
    task_record* t = first_planned_task;
    if (t && t == user_task)
        return t->next;
    return t;
}

task_record* get_next_non_user_task(task_record* task)
{
    task_record* t = task ? task->next : nullptr;
    if (t && t == user_task)
        return t->next;
    return t;
}

task_record* get_current_task() { return current_task; }
void set_current_task(task_record* task) { current_task = task; }

void set_current_task_pred()
{
    if (current_task && current_task->previous)
        current_task = current_task->previous;
}

void set_current_task_succ()
{
    if (current_task && current_task->next)
        current_task = current_task->next;
}

task_record* get_user_task() { return user_task; }
void set_user_task(task_record* task) { user_task = task; }
drone_record* get_task_drone(task_record* task) { return task ? task->first_drone : nullptr; }

drone_record* get_final_task_drone(task_record* task)
{
    drone_record* d = task ? task->first_drone : nullptr;
    while (d && d->next)
        d = d->next;
    return d;
}

void update_all_tasks()
{
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next) {
        }
}

// ---- The command game's lists -----------------------------------------------------------------

void save_current_planned_task_to_master_template() { command_master_template_tasks = first_planned_task; }
void save_current_planned_task_to_master_user_template() { command_user_template_tasks = first_planned_task; }
void save_current_planned_task_to_current_situation_tasks() { command_current_situation_tasks = first_planned_task; }
void save_current_planned_task_to_user_designed_tasks() { command_user_designed_tasks = first_planned_task; }
void save_current_planned_task_to_real_time_tasks() { command_real_time_tasks = first_planned_task; }
task_record* get_command_planned_task_master_template_pointer() { return command_master_template_tasks; }
task_record* get_command_planned_task_master_user_template_pointer() { return command_user_template_tasks; }
task_record* get_command_planned_task_current_situation_pointer() { return command_current_situation_tasks; }
task_record* get_command_planned_task_user_designed_pointer() { return command_user_designed_tasks; }
task_record* get_command_planned_task_real_time_pointer() { return command_real_time_tasks; }

static void make_list_current(task_record* head)
{
    first_planned_task = head;
    current_task = head;
    user_task = update_command_user_task_user_pointer(head);
}

// The player's task, its first drone and that drone's first waypoint become current.
static void select_user_task()
{
    if (!user_task) {
        current_task = first_planned_task;
        return;
    }
    current_task = user_task;
    drone_record* d = user_task->first_drone;
    set_current_drone(d);
    if (d)
        set_current_waypoint(d->first_waypoint);
}

void set_current_mission_to_master_template() { make_list_current(command_master_template_tasks); }
void set_current_mission_to_master_user_template() { make_list_current(command_user_template_tasks); }
void set_current_mission_to_current_situation_tasks() { make_list_current(command_current_situation_tasks); }

void set_current_mission_to_user_designed_tasks()
{
    make_list_current(command_user_designed_tasks);
    select_user_task();
}

void set_current_mission_to_real_time_tasks()
{
    make_list_current(command_real_time_tasks);
    select_user_task();
}

void save_current_task_pointers()
{
    save_first_planned_task_pointer = first_planned_task;
    save_current_task_pointer = current_task;
    save_user_task_pointer = user_task;
}

void restore_current_task_pointers()
{
    first_planned_task = save_first_planned_task_pointer;
    current_task = save_current_task_pointer;
    user_task = save_user_task_pointer;
}

// ---- Reserves ---------------------------------------------------------------------------------

int32_t increment_reserve_aircraft(task_record* task)
{
    task->reserve_forces++;
    command_aircraft_reserve_total++;
    return task->reserve_forces;
}

int32_t decrement_reserve_aircraft(task_record* task)
{
    task_record* from = task->reserve_forces > 0 ? task : nullptr;
    for (task_record* t = first_planned_task; t && !from; t = t->next)
        if (t->airfield_number == task->airfield_number && (t->conditional_task || t->task_conditional_wind) &&
            t->conditional_select_status && t->reserve_forces > 0)
            from = t;
    if (!from)
        return 0;
    from->reserve_forces--;
    return command_aircraft_reserve_total--;
}

int32_t get_current_command_aircraft_reserve() { return command_aircraft_reserve_total; }
void set_current_command_aircraft_reserve(int32_t total) { command_aircraft_reserve_total = total; }

// ---- Accessors --------------------------------------------------------------------------------

void set_task_type(task_record* task, int32_t type)
{
    task->task_type = type;
    for (drone_record* d = task->first_drone; d; d = d->next)
        initialise_drone_attention_level(d);
}
int32_t get_task_type(const task_record* task) { return task->task_type; }
void set_task_side(task_record* task, int32_t side) { task->side = side; }
int32_t get_task_side(const task_record* task) { return task->side; }
void set_task_battle_cell(task_record* task, int32_t cell) { task->battle_cell = cell; }
int32_t get_task_battle_cell(const task_record* task) { return task->battle_cell; }
void set_command_user_task(task_record* task, int32_t value) { task->command_user_task = value; }
int32_t get_command_user_task(const task_record* task) { return task->command_user_task; }
void set_random_task(task_record* task, int32_t value) { task->random_task = value; }
int32_t get_random_task(const task_record* task) { return task->random_task; }
void set_random_selected_status(task_record* task, int32_t value) { task->random_selected_status = value; }
int32_t get_random_selected_status(const task_record* task) { return task->random_selected_status; }
void set_conditional_task(task_record* task, int32_t code, int32_t lower, int32_t upper)
{
    task->conditional_task = code;
    task->conditional_lower_waypoint = lower;
    task->conditional_upper_waypoint = upper;
}
int32_t get_conditional_task(const task_record* task) { return task->conditional_task; }
int32_t get_cond_task_lower_wp(const task_record* task) { return task->conditional_lower_waypoint; }
int32_t get_cond_task_upper_wp(const task_record* task) { return task->conditional_upper_waypoint; }
void set_conditional_task_group_value(task_record* task, int32_t value) { task->conditional_task_group_value = value; }
int32_t get_conditional_task_group_value(const task_record* task) { return task->conditional_task_group_value; }
void set_task_conditional_wind(task_record* task, int32_t value) { task->task_conditional_wind = value; }
int32_t get_task_conditional_wind(const task_record* task) { return task->task_conditional_wind; }
void set_conditional_select_status(task_record* task, int32_t value) { task->conditional_select_status = value; }
int32_t get_conditional_select_status(const task_record* task) { return task->conditional_select_status; }
void set_key_task(task_record* task, int32_t value) { task->key_task = value; }
int32_t get_key_task(const task_record* task) { return task->key_task; }
void set_task_id(task_record* task, int32_t value) { task->task_id = value; }
int32_t get_task_id(const task_record* task) { return task->task_id; }
void set_task_design_mission(task_record* task, int32_t value) { task->task_design_mission = value; }
int32_t get_task_design_mission(const task_record* task) { return task->task_design_mission; }
void set_airfield_status(task_record* task, int32_t value) { task->airfield_status = value; }
int32_t get_airfield_status(const task_record* task) { return task->airfield_status; }
void set_airfield_number(task_record* task, int32_t value) { task->airfield_number = value; }
int32_t get_airfield_number(const task_record* task) { return task->airfield_number; }
void set_diversion_airfield_number(task_record* task, int32_t value) { task->diversion_airfield_number = value; }
int32_t get_diversion_airfield_number(const task_record* task) { return task->diversion_airfield_number; }
void set_supply_convoy(task_record* task, int32_t value) { task->supply_convoy = value; }
int32_t get_supply_convoy(const task_record* task) { return task->supply_convoy; }
void set_reserve_forces(task_record* task, int32_t value) { task->reserve_forces = value; }
int32_t get_reserve_forces(const task_record* task) { return task->reserve_forces; }
void set_command_user_squadron(task_record* task, int32_t value) { task->command_user_squadron = value; }
int32_t get_command_user_squadron(const task_record* task) { return task->command_user_squadron; }
void set_attack_user_squadron(task_record* task, int32_t value) { task->attack_user_squadron = value; }
int32_t get_attack_user_squadron(const task_record* task) { return task->attack_user_squadron; }
void set_task_target_record_priority_less_distance(task_record* task, int32_t value)
{
    task->target_record_priority_less_distance = value;
}
int32_t get_task_target_record_priority_less_distance(const task_record* task)
{
    return task->target_record_priority_less_distance;
}
void set_task_target_record_priority_total(task_record* task, int32_t value)
{
    task->target_record_priority_total = value;
}
int32_t get_task_target_record_priority_total(const task_record* task) { return task->target_record_priority_total; }

int32_t set_intelligence_string(task_record* task, int32_t index, const char* text)
{
    if (index < 0 || index >= 8)
        return 0;
    std::free(task->intelligence_strings[index]);
    task->intelligence_strings[index] = nullptr;
    if (!text)
        return 1;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy)
        return 0;
    std::memcpy(copy, text, n);
    task->intelligence_strings[index] = copy;
    return 1;
}

const char* get_intelligence_string(const task_record* task, int32_t index)
{
    return index >= 0 && index < 8 ? task->intelligence_strings[index] : nullptr;
}

} // namespace skarn
