// source/menus/logs/pilotlog.h
#pragma once

namespace skarn {

// The pilot logs and their screen come with the logs; the menus call them already.
void load_logs();
void initialise_pilot_log_screen();

} // namespace skarn
