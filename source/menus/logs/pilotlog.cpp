// source/menus/logs/pilotlog.cpp
#include "source/menus/logs/pilotlog.h"

#include "source/calllog.h"
#include <cstdio>

namespace skarn {

// Answers questions about the pilot's log with fixed or settable values and never reads the log
// pointer, so null is accepted.
pilot_log* current_log;

int32_t get_log_command_save_file_number(pilot_log*)
{
    return 0;
}

void load_logs() {}
void initialise_pilot_log_screen() {}


int32_t least_log_status = 2;
int32_t get_log_status(pilot_log*) { return least_log_status; }
int32_t least_log_commands_active;
int32_t get_log_commands_active(pilot_log*, int32_t) { return least_log_commands_active; }

void add_log_mission(pilot_log*, int32_t war_zone, int32_t game_flow, int32_t sub_type, int32_t mission_number)
{
    // Four int32_t values take at most 11 characters each, so 44, three spaces and the terminator
    // make 48 of the 64.
    char values[64];
    std::snprintf(values, sizeof values, "%d %d %d %d", war_zone, game_flow, sub_type, mission_number);
    note_call("add_log_mission", values);
}


} // namespace skarn
