// source/weapons/collide.h
#pragma once
#include <cstdint>

#include "source/weapons/rounds.h"

namespace skarn {

// ---- Round collisions ----------------------------------------------------------------------------
// Until rounds meet the ground and objects, a round ends when its move would take it off the map
// or once it has flown longer than its weapon's flight_time; a ballistic round ends at its impact
// time.

// 1 when the round ended this step, else 0.
int32_t do_collisions(weapon_round* round, const int32_t move[3]);
// Ends a ballistic round whose impact time has come: 1, else 0.
int32_t check_balistic_round(weapon_round* round);

} // namespace skarn
