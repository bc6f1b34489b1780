// source/drone/hookup_crew.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;

// One step of a catapult hook-up crew member (crew 2, 3, 6, 7, 10, 11, 14, 15). They walk
// straight between fixed stations: to the nose wheel once the catapult is occupied, hook up
// facing forward, step to their secondary points and, once the catapult is free, go home. Each
// one's progress also moves its partner in the pair (2 with 3, 6 with 7, ...).
void process_non_dynamic_cat_crew(carrier_deck_record* deck, int32_t crew);

// Turns a crew member toward a world heading: a turn (action 11) when it is not already facing it.
struct carrier_object_slot;
void face_world_heading(carrier_deck_record* deck, int32_t crew, uint32_t heading);

} // namespace skarn
