// source/drone/parking.cpp
#include "source/drone/parking.h"

#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/models/model.h"

namespace skarn {

// Grants landings on the carrier deck one at a time and keeps the parking state that goes with
// them. A grant records the aircraft and sets landing_in_progress; requests are then refused until
// both that flag and parking_in_progress are clear. A player refused because the deck is busy sets
// user_is_next_flag, which holds AI aircraft back until the player gets a grant or
// init_user_is_next_to_land resets it.
int32_t user_is_next_flag;

void initialise_parking_spaces(carrier_deck_record* deck)
{
    for (parking_space_record& p : deck->parking_spaces)
        p = {};
    deck->parking_spaces[0] = {23040, 48640, 10240, 48640, 0};
}

void allocate_parking_spaces(carrier_deck_record* deck)
{
    for (int i = 0; i < deck_aircraft_slots; ++i)
        if (deck->aircraft[i].drone)
            deck->aircraft_data[i].parking_space = -1;
}

int32_t get_free_parking_space(carrier_deck_record*)
{
    return 1;
}

int32_t check_location_against_parking_space(carrier_deck_record* deck, int32_t x, int32_t y)
{
    // Squares in 64 bits, since large offsets would overflow 32; a distance of exactly 512 still
    // counts.
    const int64_t dx = int64_t{x} - ai_parking_x, dy = int64_t{y} - ai_parking_y;
    if (dx * dx + dy * dy > int64_t{512} * 512)
        return 0;
    deck->parking_in_progress = 0;
    return 1;
}

void init_user_is_next_to_land()
{
    carrier_contents.parking_in_progress = 0;
    user_is_next_flag = 0;
}

int32_t request_carrier_landing_permission(drone_record* aircraft)
{
    carrier_deck_record& deck = carrier_contents;
    const bool busy = deck.landing_in_progress || deck.parking_in_progress;
    if (aircraft == user_drone) {
        // This refusal comes before the busy test, so it does not put the player next in line.
        if (skarn_on_carrier)
            return 0;
        if (busy) {
            user_is_next_flag = 1;
            return 0;
        }
        deck.landing_aircraft = aircraft;
        user_is_next_flag = 0;
        deck.landing_in_progress = 1;
        return 1;
    }
    if (busy || skarn_on_carrier || user_is_next_flag)
        return 0;
    deck.landing_aircraft = aircraft;
    deck.landing_in_progress = 1;
    return 1;
}

} // namespace skarn
