// source/drone/deck_route.cpp
#include "source/drone/deck_route.h"

namespace skarn {

void route_changed_mk_ii(carrier_deck_record*, carrier_object_slot*) {}

} // namespace skarn
