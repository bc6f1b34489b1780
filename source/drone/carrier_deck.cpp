// source/drone/carrier_deck.cpp
#include "source/drone/carrier_deck.h"

namespace skarn {

carrier_deck_record carrier_contents;
carrier_table_entry carrier_mission_carrier_data[1];
carrier_object_slot user_drone_carrier_data;

drone_record* get_carrier_drone()
{
    return carrier_contents.carrier;
}

void remove_aircraft_from_carrier_data(drone_record*, drone_record*) {}

} // namespace skarn
