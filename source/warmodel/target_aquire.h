// source/warmodel/target_aquire.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct task_record;
struct target_handle;

// ---- Target acquisition by task type -----------------------------------------------------------
// Every computer-controlled drone that fights picks its targets by its task type: fighters and
// escorts look for enemy aircraft, strike aircraft for air-defence sites or ground targets near
// their target waypoint, bombers fly to their target waypoint and bomb, laser bombers join the
// player's designated target, air-defence vehicles and ships shoot at aircraft, and artillery
// shells fixed points or random targets near its waypoint. The war model's combat step calls the
// acquisition on the drone's frame; the aircraft movement calls the lock check every step.

// Kept from the flight's start; nothing reads it.
extern int32_t designate_time;
void init_atarget_designate_time();

// Drops the drone's target: a fixed-point handle is freed, the attack and acquisition flags
// cleared (the retreat flag too unless the task fights in a battle cell), the CAP-directed flag
// cleared and the next search made due at once.
void drone_release_target(drone_record* drone);

// Aircraft and helicopters: nothing before the re-acquisition time, then the rule of the task
// type. A new target is dropped again without a usable weapon; otherwise its drone is told, the
// next shot waits the side's acquire time, the player hears he is tracked, and the player's
// wingman calls a ground target out. A type the rules do not know is fatal.
void air_drone_aquire_target(drone_record* drone);
// Fighters: a random enemy aircraft between the air-weapon minimum range and the attention range,
// near the flight path and in sight; helicopters take only helicopters.
void basic_aircraft_aquire_target(drone_record* drone);
// Bombers: a fixed point (strategic) or a random ground target of the sector (tactical) at the
// target waypoint, else an air target for self-defence. Shape 453 out of bombs turns the task
// into Strike Operations.
void strategic_bomber_aquire_target(drone_record* drone);
void tactical_bomber_aquire_target(drone_record* drone);
// Laser bombers at their target waypoint take the player's current ground target when it lies in
// that waypoint's sector, ahead of them.
void laser_bomber_aquire_target(drone_record* drone);
// Strike and defence suppression: air-defence sites in range (types 4 and 7) or a random ground
// target of the target waypoint's sector, ahead, near the flight path and in sight.
void ground_strike_aquire_target(drone_record* drone);

// Each step for air drones: when to hold, press or break off the attack on the target.
void check_air_drone_target_lock(drone_record* drone);

// True when the target lies behind the drone on both horizontal axes of its direction of travel.
bool target_behind_drone(drone_record* drone, target_handle* target);
// The target's distance from the drone's route leg (or the next one), else its horizontal range
// to the current waypoint; 0x7FFFFFFF without a current and a previous waypoint.
int32_t target_proximity_to_flight_path(drone_record* drone, target_handle* target);

// Class 5: fixed points at the waypoint (type 10), nothing (11), random ground targets around the
// waypoint's sector (16); other types are fatal.
void artillery_drone_aquire_target(drone_record* drone);
// Classes 4 and 7: aircraft within the air weapon's reach. A radar-guided launcher of an
// Artillery - Air Defence battery does not search while the battery's radar, its first drone, is
// dead.
void drone_aquire_air_target(drone_record* drone);

// A live drone of the task drawn at random, counting each drone and then its formation members;
// none without live drones.
drone_record* get_random_drone_in_task(task_record* task);

} // namespace skarn
