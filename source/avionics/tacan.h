// source/avionics/tacan.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// The TACAN beacons: up to 20 a flight, the ships that carry one (the carrier, "KZV") first,
// then the war zone's stations and ILS transmitters, no two fixed ones within 4 nm. Each takes
// the identifier of its place in the list from the war zone's table.

constexpr int32_t max_tacan_beacons = 20;
constexpr int32_t tacan_duplicate_range = 6221824;     // 4 nm
constexpr int32_t awacs_shape = 1085, second_awacs_shape = 1145;

struct tacan_beacon {
    int32_t x, y;                   // a fixed beacon's position
    char identifier[4];
    int32_t fixed;                  // 1 a map station, 0 carried by carrier_object
    drone_record* carrier_object;
};

extern tacan_beacon tacan_beacon_list[max_tacan_beacons];
extern int32_t number_of_tcn_beacons;
extern int32_t current_selected_beacon;    // -1 none

// The identifier tables: 20 three-letter identifiers each, one for each place in the list; the
// Barents Sea takes the first, the Indian Ocean and Albania the second, the training zone the
// third.
extern const char some_tacan_codes[61], some_tacan_codes1[61], some_tacan_codes2[61];

// Flight start: the list emptied and none selected, then built.
void tacan_beacon_list__clear();
// Builds the list; the same walk of the drones keeps the last allied AWACS (shape 1085 or 1145)
// for the wingman menu.
void find_tacan_beacons_from_map_data_and_initialise_them();
void find_any_tacans_for_mobile_objects();
void tcn_beacon__create(drone_record* object, const char* identifier);
void tcn_beacon__create2(int32_t x, int32_t y, const char* identifier);

// The selected beacon's index, -1 none.
int32_t current_selected_tacan_beacon();
// The next beacon; after the last none, from none the first.
void tacan_beacon_list__iterate_to_next_beacon();
// The selected beacon's world position (a carried one's ship where it is now) and identifier
// text; the callers check that one is selected.
int32_t tacan_beacon_list__selected_beacon_xpos();
int32_t tacan_beacon_list__selected_beacon_ypos();
const char* tacan_beacon_list__selected_identifier_code();

} // namespace skarn
