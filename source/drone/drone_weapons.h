// source/drone/drone_weapons.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct target_handle;
struct weapon_round;

// ---- Drone weapons, decoys and attack notices --------------------------------------------------
// Every drone carries five weapon slots {load, next fire time, weapon type} filled from its
// shape's header (shape 453 from the wingman tables of its task type). The drone chooses a slot
// by its target's classification and range, fires through the rounds of the weapons, drops chaff
// and flares when a missile locks on, and answers being locked on, fired at and targeted.

// The warnings' next possible times (game ticks) and the laser-bomb run's state.
extern int32_t ewr_warning_time, bandit_warning_time, ships_attacked_time;
extern int32_t mess_displayed;              // "BOMBS AWAY" shown in this run
extern int32_t old_designation, designate_message_time;

// Ranges in weapon_ranges.
enum : int32_t {
    range_ground_max = 0,
    range_ground_min = 1,
    range_air_max = 2,
    range_air_min = 3,
};

// ---- Set-up -----------------------------------------------------------------------------------
// Clears the drone's weapon state; its own target handle names its 3D object.
void initialise_drone_weapons(drone_record* drone);
// Fills the weapon slots from the shape's header and derives the armed state and ranges.
void initialise_drone_specific_weapons(drone_record* drone);
// Flight start: the drones after the player's in its task take their slots again; fatal
// "no user drone set!!" without a player's drone.
void reinitialise_wingmen_drones();
// Gives shape 1232 the wingmen's strike load; nothing calls it.
void set_up_wingmen_weapons();
// Re-derives the armed state, the single weapon, bombs gone and the ranges after the loads
// change.
void check_drone_weapon_supply(drone_record* drone);

// ---- Choice and data ----------------------------------------------------------------------------
// The weapon for the drone's target: 0 when unarmed or without a target; chooses the slot by the
// target's classification (fatal for a classification other than ground or air).
int32_t get_drone_weapon_type(drone_record* drone);
void set_best_ground_weapon_for_target(drone_record* drone);
void set_best_air_weapon_for_target(drone_record* drone);
// The chosen slot's values; nothing (or 0) unless armed with a weapon chosen. The next fire time
// of an unarmed drone is 2,147,483,647.
int32_t get_drone_weapon_load(drone_record* drone);
void set_drone_weapon_load(drone_record* drone, int32_t load);
int32_t get_drone_next_fire_time(drone_record* drone);
void set_drone_next_fire_time(drone_record* drone, int32_t tick);
// One round fewer in the chosen slot; in quick start only weapons of kind 2 count down. The new
// load, 0 when unarmed or nothing was taken.
int32_t decrement_drone_weapon_load(drone_record* drone);
// The ground or air pair by the target's classification; 0 for anything else.
int32_t get_drone_weapon_max_range(drone_record* drone);
int32_t get_drone_weapon_min_range(drone_record* drone);
int32_t calculate_drone_air_weapon_max_range(drone_record* drone);
int32_t calculate_drone_air_weapon_min_range(drone_record* drone);
int32_t calculate_drone_ground_weapon_max_range(drone_record* drone);
int32_t calculate_drone_ground_weapon_min_range(drone_record* drone);
target_handle* get_drone_as_target(drone_record* drone);
target_handle* get_drone_target(drone_record* drone);
// Helicopters and aircraft, and living radar sites.
int32_t drone_has_radar(drone_record* drone);

// ---- Firing ---------------------------------------------------------------------------------------
int32_t drone_can_fire(drone_record* drone, int32_t weapon);
// Fires the chosen weapon at the target: 1 when something was fired.
int32_t make_drone_fire(drone_record* drone);
// A laser-guided bomb at the target while the player designates it and the target lies under
// the drone's bomb sight: 1 when dropped.
int32_t drone_drop_laser_bombs(drone_record* drone);
void init_laser_bomb_data();

// ---- Decoys ---------------------------------------------------------------------------------------
// Helicopters and aircraft above height 0 whose next chaff (flare) time has come: 1 when released.
int32_t make_drone_chaff(drone_record* drone);
int32_t make_drone_flare(drone_record* drone);
void drone_do_chaff(drone_record* drone);
void drone_do_flare(drone_record* drone);
// True while the decoy is live: its handle active and the clock not past the next decoy time
// plus the decoy's fire interval plus 1,000 ticks.
int32_t get_drone_chaffed(drone_record* drone);
int32_t get_drone_flared(drone_record* drone);
// The decoy handle while it is active, else none.
target_handle* get_chaff_as_target(drone_record* drone);
target_handle* get_flare_as_target(drone_record* drone);

// ---- Notices ----------------------------------------------------------------------------------------
void notify_drone_missile_locked(drone_record* drone, weapon_round* round);
void notify_drone_fired_at(drone_record* drone, target_handle* attacker);
void notify_drone_targeted(drone_record* drone, target_handle* attacker);
// The same for an attacking drone: its own handle.
void notify_drone_fired_at(drone_record* drone, drone_record* attacker);
void notify_drone_targeted(drone_record* drone, drone_record* attacker);
void notify_drone_round_destroyed(drone_record* drone, weapon_round* round);
void aquire_attacker_as_target(drone_record* drone, target_handle* attacker);

// ---- Death --------------------------------------------------------------------------------------------
// Once, never for the carrier: wreckage and fragments for ground drones, the task's live count,
// the formation stopped, the target released.
void kill_drone(drone_record* drone);
// Blows up the drone the drone view shows; nothing calls it.
void detonate_drone();

} // namespace skarn
