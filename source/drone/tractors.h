// source/drone/tractors.h
#pragma once

namespace skarn {

struct carrier_deck_record;

// Tow tractors (shape 1376) stand on the deck in the tractor slots. On the first carrier step
// each is placed in the world from its deck position; one sent to tow (state 7) is pointed at
// a point 50 ft beside the aircraft in its partner slot. Their towing logic is not run: they
// keep their mission places for the whole flight.
void initialise_towing_vehicles(carrier_deck_record* deck);

} // namespace skarn
