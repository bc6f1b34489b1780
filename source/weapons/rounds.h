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
extern int32_t target_locked_device;
// The round the player fired last; cleared when it ends.
extern weapon_round* last_round;

// Empties the pool and its counters at flight start.
void initialise_rounds();
// A free slot, counted: more than max_rounds_in_flight rounds is fatal ("QL error 0131"). The
// search starts after the slot taken last and wraps round to 0.
weapon_round* create_weapon_round();
// The step of every launched round; until rounds fly nothing moves.
void update_rounds();
// Ends a round: the launching drone is told first, then the slot is freed and uncounted. A free
// slot is left alone.
void destroy_round(weapon_round* round);
// The round whose 3D instance this is, or none.
weapon_round* round_of_object(const void* object);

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
