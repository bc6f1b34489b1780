// source/drone/waypoint.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct task_record;
struct target_record;

// ---- Waypoint records and routes ------------------------------------------------------------
// A drone's route is a doubly linked list of waypoints from one static pool, at most 200 a
// drone when appended.

enum : int32_t {
    waypoint_not_used = 0,
    waypoint_departure = 1,
    waypoint_turning = 2,
    waypoint_cap_start = 3,
    waypoint_target = 4,
    waypoint_optional_target = 5,
    waypoint_recon = 6,
    waypoint_landing = 7,
    waypoint_approach = 8,
    waypoint_initial_point = 9,
    waypoint_human_turn = 10,
    waypoint_human_defend = 11,
    waypoint_human_attack = 12,
    waypoint_human_ambush = 13,
    waypoint_human_boarding = 14,
    waypoint_deploy = 15,
    waypoint_cap_end = 16,
    waypoint_mine_lay = 17,
    waypoint_carrier_takeoff = 18,
    waypoint_carrier_landing = 19,
    waypoint_carrier_approach = 20,
    waypoint_carrier_post_takeoff = 21,
    waypoint_carrier_pre_approach = 22,
    waypoint_post_takeoff = 23,
    waypoint_unknown = 24,
};

inline bool is_carrier_waypoint_type(int32_t type)
{
    return type >= waypoint_carrier_takeoff && type <= waypoint_carrier_pre_approach;
}

struct waypoint_record {
    waypoint_record* previous;
    waypoint_record* next;
    drone_record* drone;                // the owner
    drone_record* carrier;              // the carrier it moves with (types 18-22)
    int32_t carrier_id;                 // that carrier's id number; saved in missions
    int32_t carrier_node;               // the aircraft's node in the carrier's deck list
    int32_t type;
    int32_t x, y, z;
    int32_t words[9];
    int32_t arrival_time;               // ticks from the route's start, -1 unreachable
    int32_t leg_length;                 // world units from the previous waypoint
    int32_t leg_time;                   // ticks, -1 unreachable
    int32_t speed;                      // 1/256 ft per second on the leg to here
    int32_t attack_radius;
    int32_t attack_priorities[8];       // target categories
    uint8_t in_use;
    uint8_t letter;
    int32_t delay_time;                 // first waypoint: the drone's absolute start tick
    int32_t carrier_delay_time;
    uint8_t left_territory_gained;
    uint8_t right_territory_gained;
    uint8_t fixed;                      // the planner may not move it
    uint8_t auto_designed;
    target_record* target;              // the target record it attacks
};

extern const char* const sg_target_names[17];

constexpr int32_t max_waypoints = 32000;
constexpr int32_t max_route_waypoints = 200;
constexpr int32_t max_movable_waypoints = 400;
extern waypoint_record waypoint_data[max_waypoints];
extern int32_t last_waypoint;
extern waypoint_record* current_waypoint;
extern waypoint_record* movable_waypoints[max_movable_waypoints];
extern int32_t waypoint_recalculate_required;   // 2 requested, 1 running, 0 done

// Pool.
waypoint_record* allocate_waypoint();
void free_waypoint(waypoint_record* waypoint);
void tidy_waypoint_records();
void move_waypoint(waypoint_record* source, waypoint_record* destination);
void quick_and_dirty_destruction_of_all_waypoints();

// Route editing.
waypoint_record* append_waypoint(drone_record* drone);
waypoint_record* insert_after_waypoint(waypoint_record* waypoint);
void delete_waypoint(waypoint_record* waypoint);
void set_waypoint_type(waypoint_record* waypoint, int32_t type);
void set_waypoint_x(waypoint_record* waypoint, int32_t x);
void set_waypoint_y(waypoint_record* waypoint, int32_t y);
void set_waypoint_speed(waypoint_record* waypoint, int32_t speed);
void set_waypoint_letter(waypoint_record* waypoint, int32_t letter);
void set_waypoint_position(waypoint_record* waypoint, int32_t x, int32_t y, int32_t z);
void set_waypoint_z(waypoint_record* waypoint, int32_t z);
void set_waypoint_time(waypoint_record* waypoint, int32_t time);
void set_waypoint_delay_time(waypoint_record* waypoint, int32_t time);
void set_waypoint_carrier_delay_time(waypoint_record* waypoint, int32_t time);
void set_waypoint_attack_radius(waypoint_record* waypoint, int32_t radius);
void set_waypoint_attack_priority(waypoint_record* waypoint, int32_t index, int32_t category);

// Reading.
int32_t get_waypoint_type(const waypoint_record* waypoint);
void get_waypoint_xyz(const waypoint_record* waypoint, int32_t* x, int32_t* y, int32_t* z);
int32_t get_waypoint_x(const waypoint_record* waypoint);
int32_t get_waypoint_y(const waypoint_record* waypoint);
int32_t get_waypoint_z(const waypoint_record* waypoint);
int32_t get_waypoint_time(const waypoint_record* waypoint);
int32_t get_waypoint_delay_time(const waypoint_record* waypoint);
int32_t get_waypoint_speed(const waypoint_record* waypoint);
int32_t get_waypoint_letter(const waypoint_record* waypoint);
int32_t get_waypoint_carrier_delay_time(const waypoint_record* waypoint);
int32_t get_waypoint_attack_radius(const waypoint_record* waypoint);
int32_t get_waypoint_attack_priority(const waypoint_record* waypoint, int32_t index);
int32_t* get_waypoint_attack_priority_list(waypoint_record* waypoint);
const char* get_waypoint_attack_priority_name(const waypoint_record* waypoint, int32_t index);
waypoint_record* get_next_waypoint(waypoint_record* waypoint);
waypoint_record* get_previous_waypoint(waypoint_record* waypoint);
waypoint_record* get_first_waypoint(waypoint_record* waypoint);
waypoint_record* get_last_waypoint(waypoint_record* waypoint);
waypoint_record* get_next_waypoint_of_type(waypoint_record* waypoint, int32_t type);
waypoint_record* get_next_nearest_waypoint_of_specified_type_thats_within_range(waypoint_record* waypoint,
                                                                                 int32_t type, int32_t range,
                                                                                 int32_t* distance_out);
waypoint_record* get_previous_nearest_waypoint_of_specified_type_thats_within_range(waypoint_record* waypoint,
                                                                                     int32_t type, int32_t range,
                                                                                     int32_t* distance_out);
waypoint_record* get_waypoint_at(int32_t x, int32_t y);

// Current waypoint and letters.
void set_current_waypoint(waypoint_record* waypoint);
waypoint_record* get_current_waypoint();
void set_current_waypoint_number(int32_t n);
waypoint_record* get_waypoint_with_letter(int32_t letter);
void update_waypoint_letters();

// Times.
void recalculate_waypoints();
int32_t update_waypoints();
void update_drone_waypoints(drone_record* drone);
void update_current_waypoint();
void install_waypoints();
void map_waypoint_recalculate();

// Carrier waypoints.
void set_drone_dependent_waypoints();
int32_t check_drone_dependent_waypoints();
int32_t check_approach_waypoints();
void update_drone_dependent_waypoints();
void reset_movable_waypoints();

// Debug descriptions (formatted, shown nowhere).
void display_task_debug(task_record* task);
void display_user_task_debug();
void display_drone_debug(drone_record* drone);
void display_drone_debug_with_recurse(drone_record* drone, int32_t with_target);
void display_waypoint_debug(waypoint_record* waypoint);
void test_waypoint_stuff();
// The description the last printer wrote.
extern char waypoint_debug_text[4096];

} // namespace skarn
