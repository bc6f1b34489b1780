// source/warmodel/battle.h
#pragma once
#include <cstdint>

namespace skarn {

// Ground battle cells.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void find_battle_cells();

} // namespace skarn
