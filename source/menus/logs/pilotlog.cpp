// source/menus/logs/pilotlog.cpp
#include "source/menus/logs/pilotlog.h"

namespace skarn {

pilot_log* current_log;

int32_t get_log_command_save_file_number(pilot_log*)
{
    return 0;
}

void load_logs() {}
void initialise_pilot_log_screen() {}

} // namespace skarn
