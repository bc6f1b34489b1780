// source/drone/deck_crew.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;

// Makes the first idle director a route director for the aircraft at (x, y): 1, or 0 when none
// is idle. Until the deck crew work, none is.
int32_t assign_director_to_route(carrier_deck_record* deck, int32_t aircraft, int32_t x, int32_t y);

// 1 when the player's launch signaller reports the catapult ready; until the deck crew work
// it never does.
int32_t check_catapult_clear();

} // namespace skarn
