// source/weapons/weapons.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t smoke_density;       // 1 minimum, 2 medium, 3 maximum
extern int32_t smoke_lifetime;      // 400 or 600
extern int32_t auto_master_arm;
// The flight's cheat switches of training and quick start.
extern int32_t infinite_weapons;
extern int32_t invulnerable;

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
struct object_3d_instance;
extern int32_t current_weapon;          // the player's selected weapon, 0 none
extern int32_t armed;
extern int32_t currently_armed_pod;     // -1 none
extern int32_t first_time_random_message_played;
extern int32_t wait_for_space_bar_release;
void blow_up_mobile_object(object_3d_instance* object, int32_t flag);
void initialise_weapons();
void reinitialise_skarn_weapons();
void initialise_static_objects();
void update_weapons();
void update_chaff_flares();
void register_weapons_keys();
void restore_morv_weapons();
void store_morv_weapons();
void find_laser_objects();
void init_recon_data();
void init_mine_waypoints();

} // namespace skarn
