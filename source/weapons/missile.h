// source/weapons/missile.h
#pragma once
#include <cstdint>

#include "source/weapons/rounds.h"

namespace skarn {

// ---- Round movement and missile guidance ---------------------------------------------------------
// Each step the rounds ask here for their speed and their move. Guided missiles chase a lead point
// at a g-limited turn rate inside their seeker cone and burst at their closest approach; the
// sea-skimmer (type 44) flies its descent, skim, pop-up and dive; the stand-off missile (type 45)
// is steered by the pilot from its seeker page. Bombs, dispensers and submunitions fall by
// source/weapons/bombs.h. Units: world units (1/256 ft), binary angles, delta_time (Q31 seconds).

// Motor, sustainer and drag: the round's speed for this step (world units per second).
void set_round_velocity(weapon_round* round);
// This step's move of the round by its weapon's round class; an unknown class is fatal ("Unknown
// weapon round type.").
void calculate_round_movement(weapon_round* round, int32_t move[3]);

// Guns, rockets and unguided shells; a round within 25 ft of the player's aircraft with a rail
// offset rides the aircraft.
void calculate_unguided_round_move(weapon_round* round, int32_t move[3]);
// Blends the velocity towards the round's speed along its nose and gives the move: on the rail
// along the nose at rail_speed; launching from a faster aircraft or drone it takes the launcher's
// speed at once; dropped (falling) it keeps the launcher's speed and falls at 32 ft/s2.
void move_the_missile(weapon_round* round, int32_t move[3], int32_t on_rail, int32_t launching, int32_t falling);

// The guided missile's step: target, straight flight, seeker cone, weave and pursuit.
void calculate_guided_missile_round_move(weapon_round* round, int32_t move[3]);
// The sea-skimmer's profile by stage: 0 descent and level-off, 1 skim, 2 pop-up, 3 tip-over,
// 4 terminal dive. The target may be none.
void calculate_harpoon_round_move(weapon_round* round, int32_t move[3], target_handle* target);
// The stand-off missile: steers at its lock inside 32,800 ft of the target, at the target beyond
// it, and holds its attitude inside 1,640 ft.
void calculate_slam_round_move(weapon_round* round, int32_t move[3], target_handle* target);

// Pilot steering of a stand-off missile from its seeker page: the input deltas give heading and
// pitch rates of 0.2 degree per second per unit, at most 5 degrees per second; the lock is
// dropped. Nothing for no round.
void update_slam_attitude(weapon_round* round, int32_t dx, int32_t dy);
// The pilot's new aim for a stand-off missile.
void update_slam_target(weapon_round* round, target_handle* handle);

// 1 and the target's position when ground forces light it (a ground object's laser-designated
// bit, a drone's laser flag), else 0.
int32_t GroundForceIllumination(target_handle* handle, int32_t out[3]);

// The seeker cone: 0 while guiding (or when the round has just burst at its closest approach
// within three blast radii of the target, its launched bit then clear); 1 when the target is lost
// for good.
int32_t DetermineLockStatus(weapon_round* round, const int32_t target_position[3], int32_t heading_error,
                            int32_t pitch_error);
// Pursuit of the lead point at the turn limit.
void InterceptTarget(weapon_round* round, target_handle* target, const int32_t target_position[3]);
// The largest change of heading or pitch in this step (binary angle), from the weapon's g limit at
// the round's speed taken as 170..10,000 ft/s.
int32_t MaxTurn(const weapon_round* round);
// The lead point where the round, flying straight at its speed, meets the target; returns its z.
int32_t get_weapon_intercept_point(weapon_round* round, target_handle* target, int32_t out[3]);
// The bearing and elevation of the point from the round, less the round's heading and pitch.
void get_rounds_direction_change_to_target(const weapon_round* round, const int32_t point[3],
                                           int32_t* heading_error, int32_t* pitch_error);
// A pull of factor g down or up for this step; the orientation is rebuilt.
void pitch_round_down(weapon_round* round, double factor);
void pitch_round_up(weapon_round* round, double factor);
// The exact distance from the round to the point.
int32_t ProcessPreProgrammedWeapons(const weapon_round* round, const int32_t point[3]);

// The air's density against sea level at the altitude (world units), by 1,000-ft steps: 1.0 at
// or below 0, the 70,000-ft value above 70,000 ft.
double sigma(int32_t altitude);

} // namespace skarn
