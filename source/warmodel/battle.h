// source/warmodel/battle.h
#pragma once
#include <cstdint>

namespace skarn {

// Ground battle cells.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void find_battle_cells();

struct drone_record;
// A battle-cell vehicle's step; notes its call until the battle cells move their drones.
void update_battle_cell_drone(drone_record* drone);

} // namespace skarn
