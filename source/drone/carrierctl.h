// source/drone/carrierctl.h
#pragma once
#include <cstdint>

namespace skarn {

// 1 when the player's aircraft stands over the carrier's deck, with the carrier's speed
// (world units per second), heading (binary angle) and position; 0 without a carrier.
int32_t get_nearest_carrier_position(int32_t* speed, int32_t* heading, int32_t* x, int32_t* y);

// ---- Test hook -------------------------------------------------------------------------------
// Until the carrier drone runs, the carrier the answer comes from; over_deck 0 is no deck.
struct nearest_carrier {
    int32_t over_deck;
    int32_t speed, heading, x, y;
};
void set_nearest_carrier(const nearest_carrier& carrier);

// Carrier deck control.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_carrier_controller_data();

struct drone_record;
// The carrier's start, the start of an aircraft parked on its deck and its step; each notes its
// call until the carrier runs.
void initialise_aircraft_carrier(drone_record* carrier);
void initialise_aircraft_carrier_controlled_aircraft(drone_record* aircraft);
void do_carrier_control(drone_record* carrier);

} // namespace skarn
