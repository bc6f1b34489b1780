// source/weapons/weapons.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"
// The weapon tables and the target handles come with this header.
#include "source/weapons/blowup.h"
// The kills, for their callers.
#include "source/weapons/damage.h"
// The drones' firing, for their callers.
#include "source/weapons/dronefire.h"
#include "source/weapons/launch.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
// The player's stores and his selection and firing, for their callers.
#include "source/weapons/fire.h"
// The jettison, the decoys, the recon pod and the missile impact times, for their callers.
#include "source/weapons/jettison.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"

namespace skarn {

struct drone_record;

extern int32_t smoke_density;       // 1 minimum, 2 medium, 3 maximum
extern int32_t smoke_lifetime;      // 400 or 600
extern int32_t auto_master_arm;
// The flight's cheat switches of training and quick start.
extern int32_t infinite_weapons;
extern int32_t invulnerable;
// How long a laser designation lasts, as the mission sets it.
extern int32_t global_laser_timeout;

extern int32_t cannon_pod_fired_last_round;     // the gun pod fired in the previous frame


// ---- The weapons' flight start and step ----------------------------------------------------------
// At flight start: the player's damage seed, the weapons' generator, the cheat and stores-page
// lock by game flow, the stores, rounds and jettison switches, the damage code's and the drones'
// warning times, the radio chatter's clock and the gun-sound flags.
void initialise_weapons();
// Once per simulation step, after the chaff and flares: the rounds, the jettison, the gun
// sounds and the radio chatter.
void update_weapons();

// The gun-sound flags: the internal gun and the gun pod fired in this step and in the last.
extern int32_t gun_fired_this_round, gun_fired_last_round;
extern int32_t cannon_pod_fired_this_round;
// Gun effect 599, the internal gun's sound.
constexpr int32_t gattling_gun_effect = 599;

// ---- Radio chatter -------------------------------------------------------------------------------
// Game-clock tick of the next random radio effect; 6000 at flight start.
extern int32_t play_next_random_effect_time;
// Cleared by the game loop at flight start; set once the first chatter of a flight has played.
extern int32_t first_time_random_message_played;
// One step of the random radio chatter: the effect it played, 0 when none.
int32_t play_random_radio_effect();
// The chatter effects: A at any time, B the narrower choice of the third and fourth minutes.
int32_t is_chatter_effect(int32_t effect);
int32_t is_early_chatter_effect(int32_t effect);

// ---- Target priorities and the current target's direction -------------------------------------------
// The threat warning's priority of a target seen from a world position: -1 for a handle that is
// neither a ground nor a mobile object or a shape that is no target; otherwise at least 0.
int32_t get_target_priority(target_handle* handle, int32_t x, int32_t y, int32_t z);
// The padlock's priority of a 3D object as seen from the player's aircraft: -1 for none,
// otherwise at least 0.
int32_t get_padlock_target_priority(const object_3d_instance* object);
// The current target's heading and pitch in the aircraft's axes (binary angles, the heading
// within -90..+90 degrees, the pitch within -60..+40); 0 without a current target, else 1.
int32_t get_heading_and_pitch_to_current_target(int32_t* heading, int32_t* pitch);

// ---- The automatic gunner ------------------------------------------------------------------------
// Left over from an aircraft with a gunner; nothing activates it.
extern int32_t morv_laser_designator_status;
extern int32_t sg_status;
extern int32_t manual_lock_mode;
constexpr int32_t sg_priority_slots = 8;
extern int32_t sg_target_priorities[sg_priority_slots];
extern const int32_t sg_default_target_priorities[sg_priority_slots + 1];  // ends with 0
void disable_silicon_gunner();
int32_t get_silicon_gunner_state();                 // always 0
const int32_t* get_default_sg_priorities();
// Up to 8 non-zero entries of the list (the default list when none), then the default entries
// not yet present, in default order.
void set_sg_target_priorities(const int32_t* list);
void play_target_recognition_sound_effect();       // does nothing
void cycle_current_target_forwards();              // does nothing


// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
struct object_3d_instance;
void init_mine_waypoints();


// ---- Weapon timing, chance and sight -----------------------------------------------------------

// The weapons' own generator, stepped through the shared seed (advance_owner_random): the first
// number of a flight is 1.
int32_t get_weapon_random();
int32_t get_weapon_random_seed();
void set_weapon_random_seed(int32_t value);
// The player's damage seed, drawn from the shared seed at flight start.
extern int32_t user_damage_seed;
// Non-zero while the player's laser designator is on (morv_laser_designator_status); off until
// the player's weapons set it.
int32_t get_laser_designation_state();
inline int32_t& laser_designation_state = morv_laser_designator_status;

} // namespace skarn
