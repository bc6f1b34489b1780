// source/drone/task.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Task records ---------------------------------------------------------------------------
// A group of drones with one job and one side. Tasks live on the heap in a doubly linked list;
// the list in use is the current list, and the command game keeps five named lists besides.

constexpr int32_t task_types = 27;              // 0-26
constexpr int32_t task_stockpiles = 37;

struct task_record {
    task_record* previous;
    task_record* next;
    int32_t task_number;
    int32_t side;                       // 1 allied, 2 enemy, 0 none
    int32_t task_type;
    int32_t drone_count;
    int32_t live_count;
    int32_t battle_cell;                // 0 none
    int32_t command_user_task;
    int32_t random_task;                // percentage chance of use
    int32_t random_selected_status;
    int32_t conditional_task;
    int32_t conditional_lower_waypoint;
    int32_t conditional_upper_waypoint;
    int32_t conditional_task_group_value;
    int32_t task_conditional_wind;
    int32_t conditional_select_status;
    int32_t key_task;
    int32_t task_id;
    int32_t task_design_mission;
    int32_t attack_user_squadron;
    int32_t airfield_status;
    int32_t airfield_number;
    int32_t diversion_airfield_number;
    int32_t supply_convoy;
    char* intelligence_strings[8];      // heap copies, none when unset
    int32_t command_user_squadron;
    int32_t reserve_forces;
    int32_t stockpiles[task_stockpiles];
    int32_t target_record_priority_less_distance;
    int32_t target_record_priority_total;
    drone_record* first_drone;
};

extern const char* const task_names[task_types];
extern const char* const role_task_names[task_types];

extern task_record* first_planned_task;     // head of the current list
extern task_record* current_task;
extern task_record* user_task;
extern int32_t number_of_tasks;
extern int32_t command_number_of_tasks;     // next task id
extern int32_t command_aircraft_reserve_total;
extern task_record* command_master_template_tasks;
extern task_record* command_user_template_tasks;
extern task_record* command_current_situation_tasks;
extern task_record* command_user_designed_tasks;
extern task_record* command_real_time_tasks;
extern task_record* save_first_planned_task_pointer;
extern task_record* save_current_task_pointer;
extern task_record* save_user_task_pointer;

// Life cycle.
task_record* create_task();
void destroy_task(task_record* task, int32_t carrier);
void destroy_all_tasks();
task_record* copy_task(task_record* source, int32_t link);
void quick_and_dirty_destruction_of_all_tasks();

// The current list.
task_record* get_first_task();
void set_first_task(task_record* task);
void set_null_first_task();
task_record* get_next_task(task_record* task);
task_record* get_last_task(task_record* task);
task_record* get_final_task(task_record* task);
task_record* get_first_non_user_task();
task_record* get_next_non_user_task(task_record* task);
task_record* get_current_task();
void set_current_task(task_record* task);
void set_current_task_pred();
void set_current_task_succ();
task_record* get_user_task();
void set_user_task(task_record* task);
drone_record* get_task_drone(task_record* task);
drone_record* get_final_task_drone(task_record* task);
void update_all_tasks();

// The command game's lists.
void save_current_planned_task_to_master_template();
void save_current_planned_task_to_master_user_template();
void save_current_planned_task_to_current_situation_tasks();
void save_current_planned_task_to_user_designed_tasks();
void save_current_planned_task_to_real_time_tasks();
task_record* get_command_planned_task_master_template_pointer();
task_record* get_command_planned_task_master_user_template_pointer();
task_record* get_command_planned_task_current_situation_pointer();
task_record* get_command_planned_task_user_designed_pointer();
task_record* get_command_planned_task_real_time_pointer();
void set_current_mission_to_master_template();
void set_current_mission_to_master_user_template();
void set_current_mission_to_current_situation_tasks();
void set_current_mission_to_user_designed_tasks();
void set_current_mission_to_real_time_tasks();
void save_current_task_pointers();
void restore_current_task_pointers();

// Reserves.
int32_t increment_reserve_aircraft(task_record* task);
int32_t decrement_reserve_aircraft(task_record* task);
int32_t get_current_command_aircraft_reserve();
void set_current_command_aircraft_reserve(int32_t total);

// Accessors.
void set_task_type(task_record* task, int32_t type);
int32_t get_task_type(const task_record* task);
void set_task_side(task_record* task, int32_t side);
int32_t get_task_side(const task_record* task);
void set_task_battle_cell(task_record* task, int32_t cell);
int32_t get_task_battle_cell(const task_record* task);
void set_command_user_task(task_record* task, int32_t value);
int32_t get_command_user_task(const task_record* task);
void set_random_task(task_record* task, int32_t value);
int32_t get_random_task(const task_record* task);
void set_random_selected_status(task_record* task, int32_t value);
int32_t get_random_selected_status(const task_record* task);
void set_conditional_task(task_record* task, int32_t code, int32_t lower, int32_t upper);
int32_t get_conditional_task(const task_record* task);
int32_t get_cond_task_lower_wp(const task_record* task);
int32_t get_cond_task_upper_wp(const task_record* task);
void set_conditional_task_group_value(task_record* task, int32_t value);
int32_t get_conditional_task_group_value(const task_record* task);
void set_task_conditional_wind(task_record* task, int32_t value);
int32_t get_task_conditional_wind(const task_record* task);
void set_conditional_select_status(task_record* task, int32_t value);
int32_t get_conditional_select_status(const task_record* task);
void set_key_task(task_record* task, int32_t value);
int32_t get_key_task(const task_record* task);
void set_task_id(task_record* task, int32_t value);
int32_t get_task_id(const task_record* task);
void set_task_design_mission(task_record* task, int32_t value);
int32_t get_task_design_mission(const task_record* task);
void set_airfield_status(task_record* task, int32_t value);
int32_t get_airfield_status(const task_record* task);
void set_airfield_number(task_record* task, int32_t value);
int32_t get_airfield_number(const task_record* task);
void set_diversion_airfield_number(task_record* task, int32_t value);
int32_t get_diversion_airfield_number(const task_record* task);
void set_supply_convoy(task_record* task, int32_t value);
int32_t get_supply_convoy(const task_record* task);
void set_reserve_forces(task_record* task, int32_t value);
int32_t get_reserve_forces(const task_record* task);
void set_command_user_squadron(task_record* task, int32_t value);
int32_t get_command_user_squadron(const task_record* task);
void set_attack_user_squadron(task_record* task, int32_t value);
int32_t get_attack_user_squadron(const task_record* task);
void set_task_target_record_priority_less_distance(task_record* task, int32_t value);
int32_t get_task_target_record_priority_less_distance(const task_record* task);
void set_task_target_record_priority_total(task_record* task, int32_t value);
int32_t get_task_target_record_priority_total(const task_record* task);
// 1 when stored; 0 when the copy could not be allocated (the slot is left empty).
int32_t set_intelligence_string(task_record* task, int32_t index, const char* text);
const char* get_intelligence_string(const task_record* task, int32_t index);

} // namespace skarn
