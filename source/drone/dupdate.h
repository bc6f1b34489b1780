// source/drone/dupdate.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Drone placement at flight start and the per-step movement dispatch.

// Places and starts every drone of the mission; once per flight, after the drones exist.
void initialise_drones();
// Moves every drone that may move this sub-step, each by the law of its class.
void update_drones();

// The two start steps of one drone.
void set_drone_start_position(drone_record* drone);
void setup_drone_direction_data(drone_record* drone);

// Switches a leader with members between formation and column movement.
void check_movement_type(drone_record* drone);

// The first speed of a drone when it starts moving.
void set_drone_starting_speed(drone_record* drone);
// Stops the drone and its members; stationary 1 means it never gets a start speed again.
void set_drone_zero_speed(drone_record* drone, int32_t stationary);

// Refreshes the last-seen record of the enemy drone the drone targets.
void update_cloaking_record(drone_record* drone);

// A drone's random seed from two steps of the shared generator.
int32_t make_seed();

// 1 for a human (class 9).
int32_t is_drone_human(const drone_record* drone);

// 1 for the effective task types that never move (fixed artillery, recon and line-of-sight
// artillery, fortifications).
int32_t is_never_moving_task_type(int32_t type);

// Shared by the movement laws: the exact 2D distance, the bearing from one point to another,
// speed along a heading and pitch, the orientation matrix from heading, pitch and roll, and
// whether a member is alive.
int32_t add_wrapping(int32_t a, int32_t b);
int32_t distance_2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
uint32_t bearing(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void set_velocity_along(int32_t out[3], int32_t speed, uint32_t heading, uint32_t pitch);
void set_orientation(drone_record* drone);
int32_t is_living(const drone_record* member);

} // namespace skarn
