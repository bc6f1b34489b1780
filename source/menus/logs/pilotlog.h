// source/menus/logs/pilotlog.h
#pragma once
#include <cstdint>

namespace skarn {

// The pilot's log record comes with the logs; until then there is no current pilot.
struct pilot_log;
extern pilot_log* current_log;
// NN of the pilot's folder log\logNN\ (0 without a log).
int32_t get_log_command_save_file_number(pilot_log* log);

// The pilot logs and their screen come with the logs; the menus call them already.
void load_logs();
void initialise_pilot_log_screen();

// The log's status: 2 active (may fly). Until the logs are built it answers
// least_log_status, 2 unless a test sets it.
extern int32_t least_log_status;
int32_t get_log_status(pilot_log* log);
// Whether the pilot has a command game under way in the war zone; until the logs are built it
// answers least_log_commands_active, 0 unless a test sets it.
extern int32_t least_log_commands_active;
int32_t get_log_commands_active(pilot_log* log, int32_t war_zone);

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void add_log_mission(pilot_log* log, int32_t war_zone, int32_t game_flow, int32_t sub_type, int32_t mission_number);

} // namespace skarn
