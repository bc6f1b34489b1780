// source/drone/flols.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
struct drone_record;
struct waypoint_record;

// The carrier's optical landing aid: five vertical cells (light classes 8 .. 12, high to low)
// show the aircraft holding the deck's landing slot where it is against the glideslope, with the
// datum lights (13, and 14 until a wave-off) beside them and the wave-off lights (15) flashing
// once the player's landing has been aborted. A class is switched only when its state changes.
constexpr int32_t flols_first_class = 8, flols_classes = 9;

struct flols_state_record {
    int32_t light_on[flols_classes];    // wanted state of classes 8 .. 16
    int32_t wave_off_latch;             // the player's landing was aborted
    int32_t flash_phase;
    int32_t previous_flash_phase;
    int32_t last_toggle;                // game clock of the last flash toggle
    int32_t shown[flols_classes];       // the state last sent to the light system
};
extern flols_state_record flols_state;
extern waypoint_record* drone_landing_point;
extern int32_t last_flols_landing_in_progress;
// Calls made to the light system by export_flols.
extern int32_t flols_light_switches;

// Flight start: every class off, the wave-off latch clear, the landing point the player's.
void initialise_flols_lights_status();
// A new landing: every class off, the landing point the given aircraft's.
void initialise_flols(drone_record* landing_aircraft);
// Once per carrier step while a landing is in progress.
void update_flols(carrier_deck_record* deck, drone_record* landing_aircraft);
void export_flols();
void deinitialise_flols();

} // namespace skarn
