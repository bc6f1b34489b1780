// source/drone/drone.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "source/menus/maps/targets.h"
#include "source/weapons/weapons.h"

namespace skarn {

struct task_record;
struct waypoint_record;
struct weapon_round;
struct smoke_emitter_record;

// ---- The drone record ------------------------------------------------------------------------
// Every simulated entity of a flight: helicopter, aircraft, vehicle, weapon site, store, ship,
// train, human, the player's aircraft and each member of a formation. Records live only in
// memory, in the pool below.

struct drone_weapon_slot {
    int32_t load;                   // 2,147,483,647 unlimited
    int32_t next_fire_time;
    int32_t weapon_type;
};

struct drone_record {
    drone_record* previous;             // the task's drone list, or the leader's member list
    drone_record* next;
    object_3d_instance object;          // its world viewpoint is `position`, its owner this record
    int32_t id_number;                  // mission id; carrier waypoints name carriers by it
    task_record* task;
    drone_record* first_member;         // the formation's simple drones
    uint16_t formation_type;            // 0 single drone, 164 the carrier group
    uint8_t current_weapon_slot;        // 0-4, 255 none
    int32_t drone_class;                // 1 helicopter ... 9 human
    int32_t number_in_task;
    viewpoint position;                 // 1/256 ft and the Q31 orientation
    uint32_t heading, pitch, roll;
    uint32_t desired_heading;
    int32_t speed;                      // 1/256 ft per second
    int32_t velocity[3];
    int32_t control_deflections[2];
    int32_t movement_words[2];
    int32_t ghost_target[7];
    double time_to_target;
    waypoint_record* first_waypoint;
    waypoint_record* current_waypoint;
    waypoint_record* previous_waypoint;
    uint16_t waypoint_count;
    uint16_t start_waypoint;            // 0-based
    int32_t time_till_waypoint;
    int32_t distance_to_waypoint;
    int32_t start_time;
    int32_t random_seed;
    int32_t next_flare_time;
    union {
        int32_t next_chaff_time;        // aircraft
        void* class_record;             // humans: the human_record
    };
    int32_t flight_mode;
    int32_t word_32;
    int32_t body_pitch;
    uint8_t in_use;
    uint16_t weapon_bytes;
    uint8_t weapon_byte;
    int32_t cap_end_time;
    int32_t reaction_time;
    target_handle own_handle;           // kind 2, its object this record's 3D object
    target_handle* target;
    target_handle* chaff_decoy;         // heap blocks owned by the record
    target_handle* flare_decoy;
    weapon_round* last_round;
    int32_t attention_level;            // detection range, world units
    int32_t dead;
    int32_t current_weapon_type;
    drone_weapon_slot weapon_slots[5];
    int32_t weapon_ranges[4];           // ground max, ground min, air max, air min
    smoke_emitter_record* smoke;
    smoke_emitter_record* second_smoke;
    int32_t ground_check_timer;
    uint32_t pitch_floor;
    float afterburner_glow;
    float rotor_angle;
    float sweep_angle;
    float g_load;
    uint16_t half_word_57;
    int16_t wing_position;
    int16_t wing_tip_trails[2];         // -1 none
    uint32_t flags;                     // drone_flag_...
    uint8_t flag_byte;
    float evasive_timer;
    int32_t evasive_point[3];
    int32_t driver;                     // -1 computer, 0 the player, 1 the local network player
    int32_t cargo_type;
    int32_t onboard_type;
    drone_record* notify_list[4];
    int32_t notify_type;
    int32_t cloaking[4];                // time, x, y, z of the last sighting
    int32_t destroyed_status;
    int32_t escort_number;
    int32_t landing[3];
    int32_t command_drone_id_number;
    int32_t drone_task_type;            // 0: the task's type
    uint8_t random_drone;               // percentage chance of use
    uint8_t random_drone_selected;
    uint8_t carrier_index;              // 255 none
    uint8_t carrier_slot;
    uint8_t cap_index;                  // its place in its side's combat air patrol, 255 none
    target_record own_target;           // its drone pointer names this record
    uint8_t damage;                     // damage taken, 0-255
    uint8_t damage_handled;             // the player's: the damage the failures were last rolled for
};

// Bits of the flags word.
enum : uint32_t {
    drone_flag_laser_designated = 1u << 0,
    drone_flag_retreat = 1u << 1,
    drone_flag_en_route = 1u << 2,
    drone_flag_attacking = 1u << 3,
    drone_flag_target_acquired = 1u << 4,
    drone_flag_bombs_gone = 1u << 5,
    drone_flag_not_allowed_to_fire = 1u << 6,
    drone_flag_armed = 1u << 7,
    drone_flag_one_weapon = 1u << 8,
    drone_flag_column = 1u << 10,
    drone_flag_on_ship = 1u << 11,
    drone_flag_parked_on_deck = 1u << 12,
    drone_flag_laser_pending = 1u << 13,
    drone_flag_kill_failure = 1u << 14,
    drone_flag_kill_success = 1u << 15,
    drone_flag_kill_outstanding = 1u << 16,
    drone_flag_hard_manoeuvre = 1u << 17,
    drone_flag_has_air_weapons = 1u << 18,
    drone_flag_has_ground_weapons = 1u << 19,
    drone_flag_falling = 1u << 20,
    drone_flag_crash_handled = 1u << 21,
    drone_flag_afterburner = 1u << 22,
    drone_flag_start_speed = 1u << 23,
    drone_flag_keep_formation = 1u << 24,
    drone_flag_approach = 1u << 25,
    drone_flag_explode_on_load = 1u << 26,
    drone_flag_not_placed = 1u << 27,
    drone_flag_gear_down = 1u << 28,
    drone_flag_landing_committed = 1u << 29,
    drone_flag_ghost_pursuit = 1u << 30,
    drone_flag_facing_waypoint = 1u << 31,
};

// Bits of the instance's flag word that drones use, besides the engine's own.
enum : uint32_t {
    instance_drone_object = 1u << 6,    // with bits 7 and 8 clear
    instance_side_shift = 9,            // bits 9-10: 1 allied, 2 enemy
    instance_side_mask = 3u << 9,
    instance_alternative_colour = 1u << 12,
    instance_deck_attached = 1u << 16,
};

inline int32_t get_drone_side(const drone_record* drone)
{
    return static_cast<int32_t>((drone->object.flags & instance_side_mask) >> instance_side_shift);
}

// ---- The pool and the selections --------------------------------------------------------------

constexpr int32_t max_drones = 12000;
extern drone_record drone_data[max_drones];
extern int32_t last_drone_cntr;         // entries handed out fresh

extern drone_record* user_drone;        // the player's
extern drone_record* current_drone;     // selected for editing and the map
extern drone_record* debug_drone;
extern drone_record* last_drone;        // the leader whose members the camera walks
extern int32_t command_drone_id_number;
extern int32_t default_sub_object_list[200];

// Pool and life cycle.
drone_record* allocate_drone();
void free_drone(drone_record* drone);
drone_record* create_drone(task_record* task);
void setup_drone(drone_record* drone);
void destroy_drone(drone_record* drone, int32_t carrier);
drone_record* copy_drone(drone_record* source, task_record* task);
void initialise_drones_command_data(drone_record* drone, drone_record* source);
void move_drone(drone_record* source, drone_record* destination);
void tidy_drone_records();
void quick_and_dirty_destruction_of_all_drones();
int32_t count_drones_used(int32_t* pool_size);

// Shape and formation.
void set_drone_object_number(drone_record* drone, int32_t object);
void set_drone_object_class(drone_record* drone, int32_t object);
void set_drone_formation_type(drone_record* drone, int32_t formation);
drone_record* create_simple_drone(drone_record* leader);
void destroy_simple_drone(drone_record* member);
void set_simple_drone_object_number(drone_record* member, int32_t object);
void operate_drone_landing_gear(drone_record* drone);

// Iteration and selection.
drone_record* get_next_drone(drone_record* drone);
drone_record* get_last_drone(drone_record* drone);
drone_record* get_next_simple_drone(drone_record* member);
drone_record* get_previous_simple_drone(drone_record* member);
void set_current_drone(drone_record* drone);
drone_record* get_current_drone();
void set_drone_first_in_task(drone_record* drone);
void reorder_drone_id_numbers();
int32_t renumber_drones(drone_record* member);
int32_t set_next_drone_view(int32_t view);
int32_t set_last_drone_view(int32_t view);

// Flags and status; the kill and designation setters reach every formation member.
void set_drone_kill_failure(drone_record* drone);
void set_drone_kill_success(drone_record* drone);
void set_drone_kill_outstanding(drone_record* drone);
void set_auto_outstanding(task_record* task, int32_t value);
void set_drone_laser_designated(drone_record* drone, int32_t on);
void set_drone_explode_on_load(drone_record* drone, int32_t on);
void set_drone_not_allowed_to_fire(drone_record* drone, int32_t on);
int32_t get_drone_kill_failure(const drone_record* drone);
int32_t get_drone_kill_success(const drone_record* drone);
int32_t get_drone_kill_outstanding(const drone_record* drone);

void initialise_drone_attention_level(drone_record* drone);
int32_t get_drone_speed(const drone_record* drone);
int32_t get_drone_random(drone_record* drone);
void reset_drone_landing_co_ords(drone_record* drone);
int32_t has_drone_aquired_user(target_handle* handle);

// Accessors.
void set_drone_position(drone_record* drone, int32_t x, int32_t y, int32_t z);
void set_drone_position_x(drone_record* drone, int32_t x);
void set_drone_position_y(drone_record* drone, int32_t y);
void set_drone_position_z(drone_record* drone, int32_t z);
void set_drone_attitude(drone_record* drone, uint32_t h, uint32_t p, uint32_t r);
void set_drone_heading(drone_record* drone, uint32_t h);
void set_drone_pitch(drone_record* drone, uint32_t p);
void set_drone_roll(drone_record* drone, uint32_t r);
void set_drone_speed(drone_record* drone, int32_t speed);
void set_drone_attention_level(drone_record* drone, int32_t level);
void set_drone_time_till_waypoint(drone_record* drone, int32_t ticks);
void set_drone_start_waypoint(drone_record* drone, int32_t n);
int32_t get_drone_start_waypoint(const drone_record* drone);
void set_drone_start_time(drone_record* drone, int32_t tick);
int32_t get_drone_start_time(const drone_record* drone);
int32_t get_drone_object_number(const drone_record* drone);
void set_drone_id_number(drone_record* drone, int32_t id);
void set_drone_cargo_type(drone_record* drone, int32_t type);
int32_t get_drone_cargo_type(const drone_record* drone);
void set_drone_onboard(drone_record* drone, int32_t type);
int32_t get_drone_onboard_type(const drone_record* drone);
void set_drone_notify(drone_record* drone, int32_t type);
void set_drone_cloaking(drone_record* drone, int32_t time, int32_t x, int32_t y, int32_t z);
int32_t get_cloaking_mission(const drone_record* drone);
int32_t get_cloaking_x(const drone_record* drone);
int32_t get_cloaking_y(const drone_record* drone);
int32_t get_cloaking_z(const drone_record* drone);
void set_drone_destroyed_status(drone_record* drone, int32_t status);
int32_t get_drone_destroyed_status(const drone_record* drone);
void set_drone_escort_number(drone_record* drone, int32_t n);
int32_t get_drone_escort_number(const drone_record* drone);
void set_landing_co_ords(drone_record* drone, int32_t x, int32_t y);
int32_t get_landing_x(const drone_record* drone);
int32_t get_landing_y(const drone_record* drone);
int32_t get_landing_z(const drone_record* drone);
void set_command_drone_id_number(drone_record* drone, int32_t id);
int32_t get_command_drone_id_number(const drone_record* drone);
void set_drone_task_type(drone_record* drone, int32_t type);
int32_t get_drone_task_type(const drone_record* drone);
void set_random_drone(drone_record* drone, int32_t percent);
int32_t get_random_drone(const drone_record* drone);
void set_random_drone_selected(drone_record* drone, int32_t selected);
int32_t get_random_drone_selected(const drone_record* drone);

// Simple-drone accessors (nothing calls them).
void set_simple_drone_position(drone_record* member, int32_t x, int32_t y, int32_t z);
void set_simple_drone_x(drone_record* member, int32_t x);
void set_simple_drone_y(drone_record* member, int32_t y);
void set_simple_drone_z(drone_record* member, int32_t z);
void set_simple_drone_dx(drone_record* member, int32_t dx);
void set_simple_drone_dy(drone_record* member, int32_t dy);
void set_simple_drone_attitude(drone_record* member, uint32_t h, uint32_t p, uint32_t r);
void set_simple_drone_heading(drone_record* member, uint32_t h);
void set_simple_drone_pitch(drone_record* member, uint32_t p);
void set_simple_drone_roll(drone_record* member, uint32_t r);
void set_simple_drone_seek_position(drone_record* member, int32_t x, int32_t y, int32_t divisor);
void move_simple_drone(drone_record* member);

// The effective task type: the drone's own when set, else its task's.
int32_t get_effective_task_type(const drone_record* drone);

} // namespace skarn
