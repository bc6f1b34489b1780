// source/models/contact.h
#pragma once
#include <cstdint>

namespace skarn {

// Collisions, the ground check, the catapult position and the keyboard throttle presets.
void skarn_collision_test();
void skarn_velocity_check();
int32_t check_catapult_proximity();     // 1 near a catapult
int32_t validate_catapult();            // 1 aligned for hook-up
// A requested jump onto a catapult, from the output export.
void jump_to_catapult();
// The wheels have left the ground; until the ground contact is built the calls are counted.
void notify_skarn_has_taken_off();
extern int32_t skarn_take_offs;

// Places the player's 3D object: at (x, y, z) in the world, or, while it is carried in a ship's
// slot, at its pose relative to that ship (model_rel_vp) turned into the world.
void position_skarn_object(int32_t x, int32_t y, int32_t z);

int32_t slam_open_throttle(int32_t key);
int32_t slam_shut_throttle(int32_t key);
int32_t set_100_percent_mil_power(int32_t key);
int32_t set_90_percent_mil_power(int32_t key);
int32_t set_80_percent_mil_power(int32_t key);
int32_t set_70_percent_mil_power(int32_t key);
int32_t set_60_percent_mil_power(int32_t key);

} // namespace skarn
