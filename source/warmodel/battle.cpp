// source/warmodel/battle.cpp
#include "source/warmodel/battle.h"

#include "source/calllog.h"

namespace skarn {

void find_battle_cells() { note_call("find_battle_cells"); }

void update_battle_cell_drone(drone_record*) { note_call("update_battle_cell_drone"); }

} // namespace skarn
