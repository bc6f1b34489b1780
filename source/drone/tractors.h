// source/drone/tractors.h
#pragma once

namespace skarn {

struct carrier_deck_record;

// Places the tow tractors on the first carrier step; they stay where the deck list put them
// until their placement is built.
void initialise_towing_vehicles(carrier_deck_record* deck);

} // namespace skarn
