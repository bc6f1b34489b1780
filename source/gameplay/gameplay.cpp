// source/gameplay/gameplay.cpp
#include "source/gameplay/gameplay.h"

#include "source/calllog.h"

namespace skarn {

uint8_t* dynamic_sector_lists[dynamic_sector_count];

uint8_t gameplay_data[dynamic_sector_count];

int32_t get_gameplay_side(int32_t x, int32_t y)
{
    int32_t sx = x >> 22, sy = y >> 22;
    if (sx < 0 || sx >= 64 || sy < 0 || sy >= 64) return 0;
    return gameplay_data[sx * 64 + sy];
}

void remove_all_gameplay_destroyed() {}

void setup_killed_drones_in_task_list(task_record*) { note_call("setup_killed_drones_in_task_list"); }

void setup_killed_gameplay_drones() { note_call("setup_killed_gameplay_drones"); }

} // namespace skarn
