// source/menus/logs/pilotlog.cpp
#include "source/menus/logs/pilotlog.h"

namespace skarn {

void load_logs() {}
void initialise_pilot_log_screen() {}

} // namespace skarn
