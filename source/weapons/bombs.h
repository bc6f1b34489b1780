// source/weapons/bombs.h
#pragma once
#include <cstdint>

#include "source/weapons/rounds.h"

namespace skarn {

// ---- Bombs, dispensers and submunitions --------------------------------------------------------
// Until the stores fly by their own laws, every bomb, dispenser, countermeasure and guided bomb
// falls at 32 ft/s2 with its nose along its velocity.

void calculate_simple_round_move(weapon_round* round, int32_t move[3]);
void calculate_guided_bomb_round_move(weapon_round* round, int32_t move[3]);

} // namespace skarn
