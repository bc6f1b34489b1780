// source/drone/humans.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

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
    void* item;
    void* flash_part;
    void* second_item;
    void* deck_crew_item;
    int32_t destination_kind;
    int32_t wanted_speed;
    int32_t departure_time;
    int32_t fidget_time;
    int32_t animation_clock;
    int32_t check_time;
    int32_t sequence;
    uint32_t flags;                // bit 7: leader
};

constexpr uint32_t human_flag_leader = 1u << 7;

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
