// source/drone/deck_aircraft.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;

// The deck aircraft: their set-up on the first carrier step and their step. Until their deck
// states are built they stay where the deck list put them and none is in motion.
extern int32_t first_time;
void initialise_dynamic_planes(carrier_deck_record* deck);
void update_dynamic_planes(carrier_deck_record* deck, int32_t carrier, int32_t test_timer);
int32_t planes_in_motion(carrier_deck_record* deck);

} // namespace skarn
