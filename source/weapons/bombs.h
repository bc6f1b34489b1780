// source/weapons/bombs.h
#pragma once
#include <cstdint>

#include "source/weapons/rounds.h"

namespace skarn {

// ---- Bombs, dispensers and submunitions --------------------------------------------------------
// Everything that falls rather than flies: plain and retarded bombs, the runway cratering bomb
// (type 29), the laser-guided bombs, the glide bombs with a target of their own (types 36, 39,
// 46, 47), the dispensers (40, 41, 49) with the submunitions they release (11, 20, 43, 50), and
// chaff and flares. Units: world units (1/256 ft), binary angles, delta_time (Q31 seconds);
// `elapsed` counts game ticks (1/200 s) and grows by 200 x delta_time per step.

// The move of a round of classes 4-6 (and of a glide bomb before it glides): chaff and flares
// drift down; every other round runs its stage, falls at 32 ft/s2 and turns its nose towards its
// flight path; the ground mine (20) stops where it meets the ground and then stays.
void calculate_simple_round_move(weapon_round* round, int32_t move[3]);
// The guided bombs: the glide bombs steer at their own target and the glide dispensers (46, 47)
// release their submunitions near it; the laser-guided bombs steer at a lit target or the
// player's laser spot, opening their fins the first time they see one.
void calculate_guided_bomb_round_move(weapon_round* round, int32_t move[3]);

// ---- Stages ------------------------------------------------------------------------------------
// Each runs once per step before the fall, counting elapsed.

// Retarded bombs: after 100 ticks the retarder opens (variant 1125, but type 43) and the drag
// factor slows the bomb.
void process_retarded_bomb_stages(weapon_round* round);
// The runway cratering bomb: its retarder stages by time (1158, 1160, 1162 with their drag), then,
// past 200 ticks and once its path is steeper than 20 degrees below the horizon, its own motor:
// shape 1164, the motor bit and launch_time of this round (the weapon table is left alone).
void process_durandal_stages(weapon_round* round);
// The dispensers: they spin, and past their time and at or below their height release their
// submunitions and stop being launched.
void process_combined_effects_munition(weapon_round* round);    // 40: 40 of type 43 at 400 ft
void process_mine_scatter_bomb(weapon_round* round);            // 41: 20 of 11 and a mine at 500 ft
void process_cbu_anti_armour_munition(weapon_round* round);     // 49: 6 of 50 at 600 ft
// The anti-armour bomblet (50): 0 braking, 1 descent, 2 firing its shots at vehicles near random
// aim points (at the ground when none is near), 3 spent.
void process_jsow_anti_armour_bomblets(weapon_round* round);
// The glide dispenser's release (type 47): 6 bomblets of type 50 with 4 shots each.
void process_jsow_bomblet_release(weapon_round* round);

// Releases `count` simple rounds of the submunition type from the dispenser at its position,
// each with `value` as its own value, at the dispenser's speed; the player's are reported to the
// view code. The dispenser's roll is taken out and it stops being launched.
void release_submunitions(weapon_round* round, int32_t type, int32_t count, int32_t value);

// The four thruster flames of an anti-armour bomblet, turned by its roll and pitch: roots at
// 51 units on either side and above and below, tips 256 aft (128 in stage 2).
void add_bomblet_thrusters(weapon_round* round);
// A laser-guided bomb's fins open: its shape rebuilt with variant 1131 (type 32), 1137 (35) or
// 1143 (38); fins_open = 1.
void open_lgb_fins(weapon_round* round);

// The glide dispenser 46's estimate of its time to the ground in seconds: the fall time of
// height = f t + 4,096 t^2 with f = 0.6 x |speed x sink rate| (the forward axis's z). A height
// at or below 0 gives 0.
double glide_bomb_time_to_ground(int32_t height, int32_t speed, int32_t sink_rate);

} // namespace skarn
