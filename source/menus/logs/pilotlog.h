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

} // namespace skarn
