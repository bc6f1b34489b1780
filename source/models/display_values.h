// source/models/display_values.h
#pragma once
#include <cstdint>

namespace skarn {

// What the flight model does for the cockpit after each move: the engine gauges' readings, the
// choice of the carrier's talk-down and the assisted landing.

// Ten readings per engine, the left engine's first: inlet temperature (C), N1 and N2 (%), EGT (C),
// fuel flow (lb/h), nozzle position (%), oil pressure (0 or 55 .. 210), thrust (%), vibration and
// fuel temperature (C).
enum : int32_t {
    mfd_inlet_temperature, mfd_n1, mfd_n2, mfd_egt, mfd_fuel_flow, mfd_nozzle, mfd_oil_pressure,
    mfd_thrust, mfd_vibration, mfd_fuel_temperature, mfd_readings,
};
extern double mfd_display_values[2 * mfd_readings];
void update_mfd_values();

// The talk-down driver: the close-in talk-down from entering a carrier approach or landing
// waypoint until the aircraft is on the deck, or the extended talk-down while it is enabled.
void update_carrier_landing_talkdown();
// Flight start: the driver's memories of the previous call.
void initialise_carrier_landing_talkdown();

// The assisted landing: 0 idle, 1 gear, 2 ILS steering, 3 flaps, autothrottle and hook,
// 4 final and roll-out.
extern int32_t assisted_landing_stage;
extern int32_t assisted_landing_process_complete;   // done or given up for this approach
extern int32_t reset_assisted_landings;             // undo what it configured (a cancelled clearance)
void monitor_assisted_landing();
// Flight start: stage, completion and the memories of the previous call cleared.
void initialise_assisted_landing();

} // namespace skarn
