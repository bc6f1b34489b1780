// source/weapons/rounds.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "source/weapons/targets.h"

namespace skarn {

// ---- The rounds in flight ------------------------------------------------------------------------
// Every shell, bullet, rocket, missile, bomb, submunition, chaff cloud and flare in the world is
// one entry of the fixed pool rounds_in_flight. A slot is free while its type is 0.

// The words after the round's trail say different things by kind of round.
struct guided_round_words {
    uint8_t target_flags;               // bit 0 has a target; bit 1 seeker locked
    int32_t next_lock_check;            // game_clock_time before which the lock stays; 0x7FFFFFFF never
    target_handle* designator;          // the laser designator, none otherwise
    target_handle target;               // the round's own copy of the target's handle
};
struct balistic_round_words {
    int32_t impact[3];                  // where the shell comes down
    int32_t impact_time;                // game_clock_time of the impact
};
struct simple_round_words {
    int32_t value;                      // the weapon's own value (a pod's)
};
struct submunition_round_words {
    int32_t shots;                      // shots left to release
};
struct mine_round_words {
    int32_t radius;                     // sensing radius of the ground mine (type 20)
    int32_t count;
    int32_t shots;                      // shots left, 36 at launch
    int32_t settled;                    // 1 once it lies on the ground
};
union round_kind_words {
    guided_round_words guided;
    balistic_round_words balistic;
    simple_round_words simple;
    submunition_round_words submunition;
    mine_round_words mine;
};

// Bits of weapon_round::flags.
constexpr uint8_t round_launched = 1u << 0;
constexpr uint8_t round_motor_burning = 1u << 1;
constexpr uint8_t round_guided_built = 1u << 2;
// Bits of the guided words' target_flags.
constexpr uint8_t round_has_target_bit = 1u << 0;
constexpr uint8_t round_locked_bit = 1u << 1;

struct weapon_round {
    int32_t type;                       // weapon type; 0 a free slot
    int32_t launch_offset[3];           // on the rail: from the launching aircraft, in its axes
    int32_t distance_travelled;
    int32_t range_from_launcher;
    int32_t rail_speed;
    int32_t launch_time;                // game_clock_time
    int32_t elapsed;                    // ticks since launch or since the stage began
    int32_t speed;                      // world units per second
    uint32_t seed;                      // the round's own random state (round_random)
    int32_t stage;
    int32_t release_speed;
    uint8_t flags;                      // round_launched, round_motor_burning, round_guided_built
    object_3d_instance instance;        // owner kind 2, owner this round, world this viewpoint
    target_handle* launcher;
    skarn::viewpoint viewpoint;
    int32_t previous_position[3];
    int32_t velocity[3];                // world units per second
    int32_t heading, pitch, roll;
    int32_t decoyed;
    int32_t fins_open;
    int32_t trail;                      // smoke trail, -1 none
    round_kind_words words;
    target_handle* lock;                // what the seeker follows now, none without a lock
};
// A round's instance carries owner kind 2 in its control word (bits 6-8).
constexpr uint32_t round_owner_kind = 2u << 6;

constexpr int32_t max_rounds_in_flight = 1024;
extern weapon_round rounds_in_flight[max_rounds_in_flight];
extern int32_t number_active_rounds;
extern int32_t max_active_rounds;       // the highest count of the flight
extern int32_t last_round_slot;         // one past the slot taken last
extern int32_t target_locked_device;    // the sensor page's locked device; cleared at flight start
// The round the player fired last; cleared when it ends.
extern weapon_round* last_round;

// Empties the pool and its counters at flight start. The 3D objects of rounds left from the last
// flight are destructed first, without telling their launchers (their drones are gone), and
// last_round is forgotten.
void initialise_rounds();
// A free slot, counted: more than max_rounds_in_flight rounds is fatal ("QL error 0131"). The
// search starts after the slot taken last and wraps round to 0.
weapon_round* create_weapon_round();
// The step of every launched round, once per simulation step: ballistic rounds wait for their
// impact; the others are steered, moved, checked for collisions, moved in the mobile-object map
// and given their exhaust flames. Afterwards, with no guided round locked on the player, the
// latest missile impact time is cleared.
void update_rounds();
// Ends a round: the launching drone is told first; every round but a ballistic one leaves the
// mobile-object map and its 3D object is destructed; then the slot is freed and uncounted and
// last_round forgotten when it was this round. A free slot is left alone.
void destroy_round(weapon_round* round);
// The ground object that fired the round, none when a mobile object or nobody did.
struct ground_object_entry;
ground_object_entry* round_launcher_ground_object(const weapon_round* round);
// The round whose 3D instance this is, or none.
weapon_round* round_of_object(const void* object);
// The round's 3D object into the mobile-object map at its position (nothing off the map), and
// out of it again; taking out a round that is not in the map does nothing.
void place_round_object(weapon_round* round);
void remove_round_object(weapon_round* round);

// ---- Targets and seeker lock ----------------------------------------------------------------------
// Only guided rounds (round class 2) have a target; the queries answer none or 0 for the others.

// What the round is sent at: its own target copy; a laser seeker (but types 36 and 39) whose
// designator is a drone and whose target is not designated by ground forces goes for whatever the
// designating drone aims at. None unless it is a live handle (non-zero type).
target_handle* get_rounds_target(weapon_round* round);
// What guidance steers at: the target's lock checked first; type 27 steers at the target itself,
// every other type at its lock while that is a live handle.
target_handle* get_rounds_adjusted_target(weapon_round* round);
// 1 while the round has a target: without a designator while the target lives (a dead one
// clears the round's target bit); with one while the designator lives (else the bit is cleared)
// and its drone aims at something.
int32_t round_has_target(weapon_round* round);
// 1 while the seeker is locked.
int32_t round_has_lock(weapon_round* round);
// One chance for a decoy (chaff, flare, jammer) to draw the seeker: in game modes 1, 4 and 5 one
// in 24 on the round's own numbers; otherwise one in 18 (forces level 0) to one in 6 (level 11)
// for the player's rounds, one in 2 to one in 6 for everybody else's.
bool weapon_distracted_by_decoy(weapon_round* round);
// Whether the seeker keeps, loses, re-acquires or is decoyed from its lock on the target, by its
// seeker kind (laser, radar, infrared); laser and radar seekers need the target in sight of the
// terrain. Clocks in game ticks; a seeker blinded by cloud never locks again.
void check_round_target_lock(weapon_round* round, target_handle* target);
// For diagnostics: the long names of the launcher and of the round's target.
const char* get_rounds_origins_name(weapon_round* round);
const char* get_rounds_target_name(weapon_round* round);

// ---- Mine laying ---------------------------------------------------------------------------------
// The counts num_mine_lay_waypoints and num_successful_minelay_waypoints are the debriefing's
// (source/menus/debrief/debrief.h). The letters list holds, in the order they were laid, the
// letters of the mine-lay waypoints achieved; "0" fills the rest.
constexpr int32_t mine_lay_letters = 100;
extern char list_of_mine_lay_waypoint_letters[mine_lay_letters];
struct waypoint_record;
// Flight start: the letters to "0", both counts to 0, and each mine-lay waypoint (type 17) of the
// player's task drone counted and marked not yet laid. It notes its call (source/calllog.h).
void init_mine_waypoints();
// 1 once a mine-lay waypoint's mines were laid this flight.
int32_t mine_lay_waypoint_done(const waypoint_record* waypoint);
// A mine round has come down: every mine-lay waypoint of the player's task drone within
// 1,260,000 - forces level x 84,000 of it (horizontal, approximate) that was not yet laid is
// laid, the mission checked and "GOOD MINES  " shown; none within reach shows "OFF TARGET  ".
void scan_for_mine_lay_success(weapon_round* round);

// ---- Exhaust flames and smoke trails -----------------------------------------------------------
// The smoke preferences: smoke_density and smoke_lifetime are the weapons' (weapons.h).
extern int32_t smoke_diameter;
// This step's flame behind a motor: sized by the time since launch (shrinking over the first 400
// ticks), attached aft of the round by its shape, and made only on the last sub-step of an
// accelerated frame; surface-to-air missiles also leave a smoke trail when trails are on. The
// dummy types (92-126) show a flame of size 0 at the round.
void add_exhaust_flame(weapon_round* round);

// ---- Per-owner generators -------------------------------------------------------------------------
// Each owner keeps its own state and steps it through the shared random_number_seed: two steps
// of the shared rule, x1 and x2; the owner's new state is (x1 & 0x7FFF0000) | ((x2 >> 16) & 0x7FFF)
// and the shared seed is left at x2. Returns the state it was given.
uint32_t advance_owner_random(uint32_t* state);
// The next state of the shared seed itself by the same two steps (the shared seed moves on).
uint32_t two_step_shared_random();
// The round's own random number; it moves the shared seed.
int32_t round_random(weapon_round* round);

} // namespace skarn
