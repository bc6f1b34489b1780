// source/gameplay/gameplay.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The flight's dynamic ground objects ---------------------------------------------------------
// Per sector (index sx x 64 + sy) none or a block in the ground-object list form: an int16
// count, then that many 12-byte entries. The game's visual initialisation record hands the
// table to the engine. Until the flight's dynamic objects are placed by the gameplay layer
// every sector has none.

constexpr int32_t dynamic_sector_count = 64 * 64;
extern uint8_t* dynamic_sector_lists[dynamic_sector_count];

// The side holding each sector (index sx x 64 + sy), as the war zone's gameplay map gives it:
// 1 and 3 the player's, others not. Until the map is loaded the flight's set-up (or a test)
// fills it.
extern uint8_t gameplay_data[dynamic_sector_count];
// The side of the sector under world x, y; 0 off the map.
int32_t get_gameplay_side(int32_t x, int32_t y);

// Exit handler: frees the lists of destroyed gameplay objects (none until the gameplay layer).
void remove_all_gameplay_destroyed();

// Stand-ins until the campaign is built: each notes its call (source/calllog.h).
// Before a flight, the drones and gameplay objects already destroyed stay dead.
struct task_record;
void setup_killed_drones_in_task_list(task_record* first_task);
void setup_killed_gameplay_drones();

} // namespace skarn
