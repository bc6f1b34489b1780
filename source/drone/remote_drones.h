// source/drone/remote_drones.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Remote drones of networked games -----------------------------------------------------------
// In a networked game the other players' aircraft are drones of the shared mission. These are
// the drone-side helpers: finding a drone by task and drone number for the network packets,
// handing a drone to a remote player, making the local player's drone, and notices to remote
// users, several of which do nothing.

// In the current task list, the first task with that number; in it the first drone with that
// number in its task, else the first formation member with it. None when none matches.
drone_record* find_drone_given_droneid_and_taskid(int32_t task_number, int32_t drone_number);
int32_t notify_remote_user_of_kill(int32_t x);      // gives back its argument
const char* user_name_for_drone(const drone_record* drone);     // "not done"

// The drone of that number in the task at that position (0 the first) becomes a remote
// player's: its side by the game mode, off its carrier, with the shape. 0 when not found or
// not in a networked game.
int32_t allocate_remote_drone(int32_t drone_number, int32_t shape, int32_t task_position);
// The first task's drone number 0 becomes the player's, with the flight model moved there.
int32_t allocate_user_drone();
void update_remote_drones();
void revive_multi_drone(drone_record* drone, int32_t shape);
void remove_unallocated_drone();
void update_remote_weapons(drone_record* drone, int32_t round_class);
int32_t check_for_remote_kill();                    // -1
void initialise_network_users();
void initialise_multi_player_kill_record();
void notify_remote_users_of_position();
void notify_remote_users_of_flare();
void notify_remote_users_of_chaff();

} // namespace skarn
