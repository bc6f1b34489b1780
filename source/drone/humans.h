// source/drone/humans.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct object_3d_instance;

// The record of a human drone (class 9), zero-filled on the heap, owned by its drone.
struct human_record {
    int32_t action_state;
    int32_t move_state;
    drone_record* leader;          // the team leader; the drone itself for a leader; deck crew: the carrier
    drone_record* vehicle;         // to board or leave; a gunner's gun
    int32_t* barrel_matrix;
    int32_t* joint_matrices[10];
    int32_t* item_matrix;
    int32_t* second_item_matrix;
    int32_t pose[29];
    int32_t previous_pose[29];
    int32_t last_frame_index;
    int32_t transition_time;       // ms, 0 none
    int32_t destination[3];
    object_3d_instance* item;
    object_3d_instance* flash_part;
    object_3d_instance* second_item;
    object_3d_instance* deck_crew_item;
    int32_t destination_kind;
    int32_t wanted_speed;
    int32_t departure_time;
    int32_t fidget_time;
    int32_t animation_clock;
    int32_t check_time;
    int32_t sequence;
    uint32_t flags;                // bit 7: leader
};

constexpr int32_t human_class = 9;

// Bits of the flag word.
enum : uint32_t {
    human_team_index_mask = 0xFu,          // bits 0-3: index within the formation
    human_flag_step_completed = 1u << 4,
    human_flag_arrived = 1u << 5,          // deck crew
    human_flag_leader = 1u << 7,
    human_flag_wants_to_board = 1u << 8,
    human_flag_deploy = 1u << 9,
    human_flash_shift = 10,                // bits 10-11: muzzle-flash countdown
    human_flash_mask = 3u << 10,
    human_flag_articulate = 1u << 12,
    human_flag_articulate_kept = 1u << 13,
    human_flag_set_up = 1u << 14,
    human_side_shift = 15,                 // bits 15-16: the opposing side
    human_side_mask = 3u << 15,
    human_flag_gunner_dead = 1u << 17,
    human_flag_gunner_finished = 1u << 18,
    human_flag_gunner = 1u << 19,
    human_flag_reached = 1u << 20,
    human_flag_finished = 1u << 21,
    human_flag_stretcher_leader = 1u << 23,
    human_flag_rear_bearer = 1u << 24,
    human_flag_fast_death = 1u << 25,
    human_flag_request = 1u << 26,
    human_flag_armed = 1u << 27,
    human_variant_shift = 28,              // bits 28-30: idle variant 0-5
    human_variant_mask = 7u << 28,
};

// The record of a human, gun or stretcher drone, or none.
human_record* get_human_record(const drone_record* drone);

// The shapes that walk as humans (the deck crew among them); guns 852 and 966 and the
// stretcher 1013 carry a record too.
bool is_human_shape(int32_t shape);
bool has_human_record(int32_t shape);

// A zero-filled record; free_human_data frees the record of a drone whose shape has one (its
// hidden muzzle flash goes back on the object first, so that the object frees it).
human_record* allocate_human_data();
void free_human_data(drone_record* drone);

extern int32_t number_of_passengers_in_morv;   // humans carried by the player's helicopter
extern int32_t death_animation;                // 0-7, the next death sequence

// Set-up of the humans, the machine guns and the stretcher at shape assignment.
void initialise_human(drone_record* drone);
void initialise_dshk(drone_record* drone);
void initialise_stretcher(drone_record* drone);
void init_human_shared_data();                 // at flight start

// The step of a team: its leader, then each human of the team; a DShK gun works its post.
void update_human(drone_record* leader);
void operate_dshk(drone_record* gun);
// The leader's first member, else the next member when it is a human that leads nobody.
drone_record* get_next_human_in_team(drone_record* drone);
// Waypoints: the team's order at the waypoint just reached; the next leg.
void perform_leader_waypoint_arrival(drone_record* leader);
void leader_start_moving_to_next_waypoint(drone_record* leader);
// A team loaded into a vehicle: deploys at the vehicle's next landing.
void set_human_deploy(drone_record* leader);
// Death: kill_human_drone takes the team roles with it; actually_kill_him starts the death.
void kill_human_drone(drone_record* drone, drone_record* killer);
void actually_kill_him(drone_record* drone);

void set_number_of_passengers(int32_t n);
int32_t get_number_of_passengers();
void inc_number_of_passengers();
void dec_number_of_passengers();

} // namespace skarn
