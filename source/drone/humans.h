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

// A zero-filled record (freed with std::free by the drone pool).
human_record* allocate_human_data();

// Set-up of the humans, the machine guns and the stretcher teams at shape assignment; nothing is
// built until the humans exist.
void initialise_human(drone_record* drone);
void initialise_dshk(drone_record* drone);
void initialise_stretcher(drone_record* drone);

// Human drones.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void init_human_shared_data();

} // namespace skarn
