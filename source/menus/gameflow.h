// source/menus/gameflow.h
#pragma once
#include <cstdint>

namespace skarn {

struct mission_record;

// Which road through the menus the player is on: 0 none, 1 quick start, 2 training, 3 single
// missions, 4 campaign, 5 deathmatch, 6 capture the flag, 8 helicopter duel missions,
// 9 command single missions, 10 command game.
enum game_flow_type : int32_t {
    game_flow_none = 0,
    game_flow_quick_start = 1,
    game_flow_training = 2,
    game_flow_single_missions = 3,
    game_flow_campaign = 4,
    game_flow_deathmatch = 5,
    game_flow_capture_the_flag = 6,
    game_flow_helicopter_duel = 8,
    game_flow_command_single_missions = 9,
    game_flow_command_game = 10,
};
extern int32_t game_flow;
void set_game_flow(int32_t flow);
int32_t get_game_flow();

// 1 air, 2 ground quick start; other values are ignored.
extern int32_t quickstart_game_type;
void set_quickstart_game_type(int32_t type);

// 1: the quick-start score goes into the top ten; 3: it does not (invincible); 0: no quick start.
extern int32_t quick_start_flags_required;

// Quick-start flights started so far, kept in "Quick Start Game Runs".
void set_quick_start_game_runs(int32_t runs);
int32_t get_quick_start_game_runs();
void update_quick_start_game_runs();

// The flight's cheat switches, set by training and the quick-start toggle.
extern int32_t no_crashes;
// The quick-start "invincible" toggle as the damage and crash code see it.
extern int32_t invincible;
extern int32_t infinite_fuel;

// The missions of the command game and the campaign in use; the command game sets them.
extern mission_record* current_command_master_template_mission;
extern mission_record* current_command_master_template_user_mission;
extern mission_record* current_command_task_mission;
extern mission_record* current_command_user_mission;
extern mission_record* current_command_real_time_mission;
extern mission_record* current_command_mission;
extern mission_record* current_command_single_master_task_mission;
extern mission_record* current_command_single_master_user_mission;
extern mission_record* current_command_single_task_mission;
extern mission_record* current_command_single_user_mission;
// Clears them all but the two single master pointers, when the missions are released.
void deinitialise_command_mission_pointers();

} // namespace skarn
