// source/menus/gameflow.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
void increment_quick_start_game_runs();
void save_quick_start_game_runs();      // writes "Quick Start Game Runs"
void update_quick_start_game_runs();    // increment, then save

// The entries into each kind of game. All but the duel first need a pilot log that may fly:
// otherwise the pilot log screen opens (notify_log_button with no event) and the entry returns.
// Each clears the mission filters, filters on the war zone and its kind of game, and (but for
// training, whose buttons open the screen) points the shared selection objects at the screen
// it pushes.
int32_t do_training_missions(int32_t type);     // zone 4; 1, or 0 without a log that may fly
void do_single_missions(int32_t type);          // the single-mission screen once a type is chosen
void do_campaign_missions();
void do_command_missions();                     // Resume only with a command game under way
void do_morv_v_calder_missions();
// The single-mission screen's picture (which 0) and random-mission word (1) of type 1-6.
const char* single_mission_screen_picture(int32_t type, int32_t which);

// The difficulty of a new campaign or command game, and 1 when a saved one is resumed.
extern int32_t command_difficulty_level;
extern int32_t command_continue_flag;
// The single-mission type chosen on the type screen, 1-6; 0 none.
extern int32_t single_mission_type;

// The command situation screen's text from "missdata\<zone's command mission>.txt": the text
// after the ":Description" line up to the next single colon, each "::" shown as ": ". A file
// that is missing, or has no ":Description", is fatal.
void set_command_situation_text(int32_t warzone);
// The text as above from a file's bytes.
std::string command_situation_text(const char* data, size_t size);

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
