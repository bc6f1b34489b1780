// source/gameplay/gameplay.cpp
#include "source/gameplay/gameplay.h"

#include "source/calllog.h"

namespace skarn {

uint8_t* dynamic_sector_lists[dynamic_sector_count];

void remove_all_gameplay_destroyed() {}

void setup_killed_drones_in_task_list(task_record*) { note_call("setup_killed_drones_in_task_list"); }

void setup_killed_gameplay_drones() { note_call("setup_killed_gameplay_drones"); }

} // namespace skarn
