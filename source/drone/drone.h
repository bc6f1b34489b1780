// source/drone/drone.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"

namespace skarn {

struct task_record;
struct waypoint_record;

// One simulated entity of the flight.
struct drone_record {
    drone_record* previous;
    drone_record* next;
    object_3d_instance object;          // the drone's engine instance; its world viewpoint is position
    int32_t id_number;
    task_record* task;
    viewpoint position;
    int32_t velocity[3];
    waypoint_record* first_waypoint;
    waypoint_record* current_waypoint;
    int32_t start_time;                 // game tick before which the drone does not move
};

extern drone_record* user_drone;        // the player's aircraft
extern drone_record* debug_drone;       // the watched drone

void set_current_drone(drone_record* drone);
drone_record* get_current_drone();
// The external camera moves to the next or the previous drone.
int32_t set_next_drone_view(int32_t key_code);
int32_t set_last_drone_view(int32_t key_code);

} // namespace skarn
