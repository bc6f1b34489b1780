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

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void add_log_mission(pilot_log* log, int32_t war_zone, int32_t game_flow, int32_t sub_type, int32_t mission_number);

} // namespace skarn
