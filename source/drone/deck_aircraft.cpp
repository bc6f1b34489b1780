// source/drone/deck_aircraft.cpp
#include "source/drone/deck_aircraft.h"

namespace skarn {

// Supplies placeholder behaviour: setting up and updating planes change nothing, and zero are
// reported in motion.
int32_t first_time;

void initialise_dynamic_planes(carrier_deck_record*) {}
void update_dynamic_planes(carrier_deck_record*, int32_t, int32_t) {}
int32_t planes_in_motion(carrier_deck_record*) { return 0; }

} // namespace skarn
