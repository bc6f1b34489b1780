// source/models/ground_contact.h
#pragma once
#include <cstdint>

namespace skarn {

// After each flight-model call the player's aircraft is tested against the world: collisions
// with ships, vehicles, ground objects and craters, and the ground checks that decide crashes,
// gear damage and belly landings. Also the keyboard throttle presets, the catapult position
// tests and the jump onto a catapult.

void skarn_collision_test();
void skarn_velocity_check();

// 1 near a catapult (the catapult number is then set), else 0; the deck offsets are stored.
int32_t check_catapult_proximity();
// The first catapult, in table order, whose hook-up box holds the deck point (feet); 0 none.
int32_t get_nearest_catapult(double x, double y);
// 1 when locked to the carrier and headed within 0.02 rad of the catapult's hook-up heading.
int32_t validate_catapult();
// A requested jump onto the player's catapult, from the output export.
void jump_to_catapult();

// The catapults in the deck frame, feet from the carrier's reference point (x starboard, y
// forward), numbered 1 to 4 in table order.
struct catapult_position {
    double hook_up_x, hook_up_y;
    double launch_x, launch_y;      // where a jump puts the aircraft
    double launch_heading;          // rad, from the ship's heading, for a jump
    double hook_up_heading;         // rad, the heading accepted for hook-up
};
extern const catapult_position catapult_positions[4];

// Places the player's 3D object: at (x, y, z) in the world, or, while it is carried in a ship's
// slot, at its pose relative to that ship (model_rel_vp) turned into the world.
void position_skarn_object(int32_t x, int32_t y, int32_t z);
// The wheels have left the ground.
void notify_skarn_has_taken_off();

// Throttle keys; none acts while a joystick throttle is used.
int32_t slam_open_throttle(int32_t key);
int32_t slam_shut_throttle(int32_t key);
int32_t set_100_percent_mil_power(int32_t key);
int32_t set_90_percent_mil_power(int32_t key);
int32_t set_80_percent_mil_power(int32_t key);
int32_t set_70_percent_mil_power(int32_t key);
int32_t set_60_percent_mil_power(int32_t key);

} // namespace skarn
