// source/drone/flyto.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Fly-to steering and speed control ------------------------------------------------------
// The general law that moves a drone one sub-step towards an aim point: helicopters, ships, the
// carrier and fixed-wing aircraft whenever no aircraft flight law takes them. Here the drone's
// velocity is the displacement of the coming sub-step.

// Limits of aircraft and helicopters by the header's aircraft type (5 helicopters, 6 none).
enum : int32_t {
    characteristic_turn_rate = 0,       // binary angle per second
    characteristic_bank = 1,            // binary angle (helicopters)
    characteristic_pitch_rate = 2,      // binary angle per second
    characteristic_acceleration = 3,    // speed units per second
    characteristic_max_speed = 4,       // 1/256 ft/s
    characteristic_min_speed = 5,
    characteristic_ground_attack = 6,
    characteristic_air_attack = 7,
    characteristic_fixed_wing_bank = 8,
    characteristic_columns = 9,
};
constexpr int32_t air_drone_types = 7;
constexpr int32_t helicopter_aircraft_type = 5;
extern const int32_t air_drone_characteristics[air_drone_types][characteristic_columns];

// One sub-step towards the point: 1 when arrived, else 0 (also 0 when the drone was killed for
// leaving the map). Callers pass the columns 2, 0, 1, 3, 5, 4 of their row in that order.
int32_t drone_fly_to(drone_record* drone, const int32_t point[3], int32_t pitch_rate, int32_t turn_rate, int32_t bank,
                     int32_t acceleration, int32_t min_speed, int32_t max_speed, int32_t radius);

// The speed the drone should fly at towards the point, 1/256 ft/s. A wingman whose point is
// its formation slot flies its leader's true speed plus a closure limited near the slot.
int32_t get_drone_required_speed(drone_record* drone, const int32_t point[3], int32_t climb, int32_t distance);

// Helicopters: the vertical-speed and overshoot bound on the displacement, and the body pitch
// that follows the speed change (per second).
void bound_helicopter_move(drone_record* drone, int32_t climb, const int32_t point[3]);
void calculate_helicopter_pitch(drone_record* drone, int32_t speed_change, int32_t acceleration);

// Notices to the drone's listeners on leaving and reaching the ground.
void drone_takeoff(drone_record* drone);
void drone_landed(drone_record* drone);

// The row of the drone's aircraft type (row 6 for a shape that is not an aircraft).
const int32_t* get_air_drone_characteristics(const drone_record* drone);

// The climb over the tallest ground object met 4 seconds ahead, with the range to it; none hit:
// the climb to the point over d2. Returns 0 when the look-ahead point leaves the map (the drone
// is then killed).
int32_t look_ahead_climb(drone_record* drone, const int32_t point[3], int32_t d2, int32_t* climb, int32_t* range);

} // namespace skarn
