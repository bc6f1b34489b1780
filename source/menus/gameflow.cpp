// source/menus/gameflow.cpp
#include "source/menus/gameflow.h"

#include "source/calllog.h"
#include "source/drone/dheader.h"

#include "library/config/prefs.h"

namespace skarn {

int32_t game_flow;
int32_t quickstart_game_type = 1;
int32_t quick_start_flags_required;
int32_t no_crashes;
int32_t invincible;
int32_t infinite_fuel;

mission_record* current_command_master_template_mission;
mission_record* current_command_master_template_user_mission;
mission_record* current_command_task_mission;
mission_record* current_command_user_mission;
mission_record* current_command_real_time_mission;
mission_record* current_command_mission;
mission_record* current_command_single_master_task_mission;
mission_record* current_command_single_master_user_mission;
mission_record* current_command_single_task_mission;
mission_record* current_command_single_user_mission;

static int32_t quick_start_game_runs;

void deinitialise_command_mission_pointers()
{
    current_command_master_template_mission = nullptr;
    current_command_master_template_user_mission = nullptr;
    current_command_task_mission = nullptr;
    current_command_user_mission = nullptr;
    current_command_real_time_mission = nullptr;
    current_command_mission = nullptr;
    current_command_single_task_mission = nullptr;
    current_command_single_user_mission = nullptr;
}

void set_game_flow(int32_t flow)
{
    // The duel missions of flow 8 have a drone-header set of their own.
    if (flow == 8 && game_flow != 8)
        initialise_drones_for_calder();
    else if (flow != 8 && game_flow == 8)
        initialise_drones_for_morv();
    game_flow = flow;
}

int32_t get_game_flow() { return game_flow; }

void set_quickstart_game_type(int32_t type)
{
    if (type == 1 || type == 2)
        quickstart_game_type = type;
}

void set_quick_start_game_runs(int32_t runs) { quick_start_game_runs = runs; }

int32_t get_quick_start_game_runs() { return quick_start_game_runs; }

void update_quick_start_game_runs()
{
    quick_start_game_runs++;
    set_preferences_int("Quick Start Game Runs", quick_start_game_runs);
}



} // namespace skarn
