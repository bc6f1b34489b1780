// source/drone/parking.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
struct drone_record;

// A parking space on the deck, deck units.
struct parking_space_record {
    int32_t x, y;
    int32_t parking_x, parking_y;   // where an aircraft stops
    uint8_t flags;                  // bit 0 taken
};

// Where a landed AI aircraft parks: 100 ft to starboard, 60 ft aft.
constexpr int32_t ai_parking_x = 25600, ai_parking_y = -15360;

// The player asked while the deck was busy and is next; AI aircraft are refused meanwhile.
extern int32_t user_is_next_flag;

void initialise_parking_spaces(carrier_deck_record* deck);
void allocate_parking_spaces(carrier_deck_record* deck);
// Always space 1: there is no search.
int32_t get_free_parking_space(carrier_deck_record* deck);
// 1 when (x, y) is within 512 of the AI parking point, which ends the parking in progress.
int32_t check_location_against_parking_space(carrier_deck_record* deck, int32_t x, int32_t y);
void init_user_is_next_to_land();
// 1 granted, 0 refused: one landing at a time, and none while a landed aircraft still parks.
int32_t request_carrier_landing_permission(drone_record* aircraft);

} // namespace skarn
