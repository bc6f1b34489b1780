// source/menus/logs/pilotlog.h
#pragma once
#include <cstdint>

namespace skarn {

// The pilot logs and their screen come with the logs; the menus call them already.
void load_logs();
void initialise_pilot_log_screen();

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
struct pilot_log;
extern pilot_log* current_log;
void add_log_mission(pilot_log* log, int32_t war_zone, int32_t game_flow, int32_t sub_type, int32_t mission_number);

} // namespace skarn
