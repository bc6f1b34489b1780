// source/drone/deck_route.h
#pragma once

namespace skarn {

struct carrier_deck_record;
struct carrier_object_slot;

// Resolves a moving object met on a slot's next 100 ft of route; the route stands as it is until
// the route plotter is built.
void route_changed_mk_ii(carrier_deck_record* deck, carrier_object_slot* slot);

} // namespace skarn
