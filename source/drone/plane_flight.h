// source/drone/plane_flight.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Aircraft flight control ------------------------------------------------------------------
// Computer-flown fixed-wing aircraft are flown by a family of flight models (taxi, take-off,
// landing in source/drone/plane_landing.h, combat, normal flight). All of them end in the
// machinery here: plane_fly_to turns an aim point into bank, pitch and acceleration commands,
// update_plane_handling turns the commands into rotations within the aircraft's lift and turn
// limits, the taxi pair does the same on the ground, and move_plane moves the aircraft and keeps
// it above the terrain and inside the map.

// Flight modes of a computer-flown aircraft (the drone's flight_mode).
enum : int32_t {
    flight_mode_none = 0,
    flight_mode_normal = 1,
    flight_mode_takeoff = 2,
    flight_mode_landing = 3,
    flight_mode_combat = 4,
    flight_mode_taxi = 7,
};

// Rate limits of the last update_plane_handling call, binary angles for its sub-step, and the
// last acceleration command it applied (Q31).
extern int32_t pull_up_limit, push_over_limit, roll_rate_limit;
extern int32_t last_acceleration;

// 1 when one of the flight models flew the aircraft this sub-step; 0 leaves it to the general
// fly-to law.
int32_t update_aircraft_flight(drone_record* drone);
int32_t normal_aircraft_flight(drone_record* drone);

// One sub-step towards the point: 1 when arrived. Callers pass the columns 2, 0, 1, 3, 5, 4 of
// their row; the turn-rate and bank limits are not used (the bank comes from column 8). A
// wingman whose point is its formation slot steers at a point ahead of the slot
// (get_wingman_steering_point, source/drone/air_drone.h) and banks less the nearer it is.
int32_t plane_fly_to(drone_record* drone, const int32_t point[3], int32_t pitch_rate, int32_t turn_rate, int32_t bank,
                     int32_t acceleration, int32_t min_speed, int32_t max_speed, int32_t radius);
int32_t plane_taxi_to(drone_record* drone, const int32_t point[3], int32_t acceleration, int32_t max_speed);

// The acceleration command is a Q31 fraction of the type's acceleration; the pitch and roll
// commands are binary angles for this sub-step.
void update_plane_handling(drone_record* drone, int32_t acceleration, int32_t pitch, int32_t roll, int32_t min_speed);
void update_taxi_handling(drone_record* drone, int32_t acceleration, int32_t heading);
void move_plane(drone_record* drone);

// Helpers. Angles are signed differences as binary angles.
int32_t get_heading_to_waypoint(const drone_record* drone);
int32_t get_heading_to_target(const drone_record* drone, const drone_record* other);
int32_t get_pitch_to_target(const drone_record* drone, const drone_record* other);
int32_t get_pitch_to_waypoint(const drone_record* drone);
int32_t find_angle_between_line_and_xy_plane(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
// (target speed - speed) / the type's acceleration, Q31, saturating at 0x7FFFFFFF and 0x80000001.
int32_t get_velocity_matching_acceleration(const drone_record* drone, int32_t target_speed);
int32_t dot_product_int(const int32_t a[3], const int32_t b[3]);
double dot_product_double(const double a[3], const double b[3]);
double get_double_vec_mag(const double v[3]);
void double_normalise(double v[3]);
// a + b limited to low..high, without overflow.
int32_t bound_addition(int32_t a, int32_t b, int32_t low, int32_t high);
// The per-second velocity of the coming sub-step's displacement (Q31 of the step), 0 when the
// component is not smaller than delta_time.
int32_t get_drone_velocity_x(const drone_record* drone);
int32_t get_drone_velocity_y(const drone_record* drone);
int32_t get_drone_velocity_z(const drone_record* drone);

// How far along its final leg to a carrier-landing waypoint the aircraft is: 0 at the leg's
// start, 256000 (1,000 ft) and more held at 256000.
int32_t carrier_landing_progress(const drone_record* drone);

// A finite angle in radians as a binary angle, wrapped to 32 bits; 0 for one that is not finite.
uint32_t radians_to_binary(double radians);

} // namespace skarn
