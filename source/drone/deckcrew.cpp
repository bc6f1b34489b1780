// source/drone/deckcrew.cpp
#include "source/drone/deckcrew.h"

#include "source/drone/carrier_deck.h"

namespace skarn {

// Maps an aircraft slot to the crew member who directs it, from the slot's parking space or
// catapult, and holds the flags shared with the catapult start positions.
int16_t user_can_now_jump_to_cat = 1;
int32_t last_plane, my_first_time = 1, handle_the_two_wingman_case;

int32_t assign_human_to_aircraft(carrier_deck_record* deck, int32_t aircraft)
{
    // Tested before the range check, so the player's number never indexes aircraft_data.
    if (aircraft == player_dependency)
        return 12;
    if (aircraft < 0 || aircraft >= deck_aircraft_slots)
        return -1;
    const aircraft_deck_record& data = deck->aircraft_data[aircraft];
    if (data.parking_space != -1)
        return 13;
    // Crew numbers step by four per catapult, so catapult 2 gives 8.
    if (data.catapult >= 0 && data.catapult <= 3)
        return data.catapult * 4;
    return -1;
}

void initialise_humans(carrier_deck_record*) {}
void update_humans(carrier_deck_record*, int32_t, int32_t) {}
int32_t blokes_in_motion(carrier_deck_record*) { return 0; }

} // namespace skarn
