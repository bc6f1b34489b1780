// source/avionics/faults.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Faults ------------------------------------------------------------------------------------
// What is broken on the player's aircraft. A flag is set (1) while its system is failed; only
// the flight-start reset and the fire extinguishers clear one.
//
// flags: 31 one-bit system flags packed from bit 0 of byte 0 upward; flag n is the mask
// skarn_fault_mask(n) of byte skarn_fault_byte(n). Bit 7 of byte 3 is no flag.
// Then twelve 16-bit flags in pairs, left engine first.
struct skarn_fault_record {
    uint8_t bits[4];
    int16_t fuel_leak[2];
    int16_t bleed_air_failure[2];
    int16_t engine_fault[2];
    int16_t engine_fire[2];
    int16_t afterburner_failure[2];
    int16_t ingestion[2];           // foreign-object ingestion; leads to an engine fault
};
static_assert(sizeof(skarn_fault_record) == 28);
extern skarn_fault_record skarn_faults;

// The system flags by number, with the comms panel text the damage model posts for each.
enum : int32_t {
    fault_ufc = 0,                  // "UFC FAIL"
    fault_hud = 1,                  // "HUD FAIL"
    fault_rwr = 2,                  // "RWR FAIL"
    fault_threat_warning = 3,       // "THREAT WARN FAIL"
    fault_mpcd = 4,                 // "MPCD FAIL"
    fault_autopilot = 5,            // "AUTOPILOT FAIL"
    fault_ddi_left = 6,             // "DDI L FAIL"
    fault_ddi_right = 7,            // "DDI R FAIL"
    fault_radar = 8,                // "RADAR FAIL"
    fault_flir = 9,                 // "HUD FLIR FAIL", only with the LANTIRN pod fitted
    fault_iff = 10,                 // "IFF FAIL"
    fault_nctr = 11,                // "NCTR FAIL"
    fault_laser_designator = 12,    // "LASER DESGTR FAIL", only with the LANTIRN pod fitted
    fault_ecm = 13,                 // never set; not counted for the master caution
    fault_ew = 14,                  // "EW FAIL"
    fault_gun = 15,                 // "GUN FAIL"
    fault_recon_pod = 16,           // "RECON POD FAIL", only with the reconnaissance pod fitted
    fault_jettison = 17,            // "JETTISON SYSTEM FAIL"
    fault_comms = 18,               // no message: the comms panel lines are garbled
    fault_flight_control_damage = 19,   // "SURFACE DAMAGE"
    fault_hook = 20,                // "ARRESTOR HOOK JAMMED"
    fault_gear_damage = 21,         // "GEAR JAMMED"; hard landings "GEAR DAMAGED"
    fault_speedbrake = 22,          // "SPEEDBRAKE JAMMED"
    fault_flaps = 23,               // "FLAPS JAMMED"
    fault_oxygen = 24,              // "OXYGEN FAIL"
    fault_electrical = 25,          // "ELECTRIC FAIL"
    fault_cabin_pressure = 26,      // "PRESSURE LOSS"
    fault_ejection_seat = 27,       // "EJECTOR SEAT FAIL"
    fault_pnvs = 28,                // "PNVS FAIL"
    fault_hydraulic_oil = 29,       // "HYD OIL LEAK"
    fault_apu_fire = 30,            // "APU FIRE"
    skarn_fault_flags = 31,

    // The names the flight model first knew two of them by: the bleed-air cascade's last
    // failure, and the oil leak that jams gear, hook, flaps, speed brake and wheel brakes.
    fault_avionics_further = fault_comms,
    fault_controls_jammed = fault_hydraulic_oil,
};

constexpr int32_t skarn_fault_byte(int32_t n) { return n >> 3; }
constexpr uint8_t skarn_fault_mask(int32_t n) { return static_cast<uint8_t>(1u << (n & 7)); }

inline int32_t skarn_fault_bit(int32_t n)
{
    return (skarn_faults.bits[skarn_fault_byte(n)] & skarn_fault_mask(n)) ? 1 : 0;
}

inline void set_skarn_fault_bit(int32_t n, int32_t on)
{
    uint8_t& byte = skarn_faults.bits[skarn_fault_byte(n)];
    byte = static_cast<uint8_t>(on ? byte | skarn_fault_mask(n) : byte & ~skarn_fault_mask(n));
}

// ---- Conditions --------------------------------------------------------------------------------
// The cockpit's warning conditions: 13 one-bit flags, byte 0 bits 0-7 and byte 1 bits 0-4 (a
// mask 0x0100 is bit 0 of byte 1). Each owner sets and clears its own.
enum skarn_condition_bits : uint16_t {
    condition_fuel_low = 0x0001,            // fuel model, with "FUEL LOW"
    condition_bingo_fuel = 0x0002,          // avionics cycle, with "BINGO FUEL"
    condition_collision_alert = 0x0004,     // ground-collision scan
    condition_altitude_caution = 0x0008,
    condition_master_caution = 0x0010,      // the master caution is lit; the tones sound only then
    condition_unused = 0x0020,
    condition_pilot_ejected = 0x0040,       // the frame loop stops control input and events
    condition_departure = 0x0080,           // control disturbance; the pilot's speech becomes screams
    condition_too_heavy_to_land = 0x0100,
    condition_harm_self_protect = 0x0200,   // HARM self-protect threat
    condition_pull_up = 0x0400,             // ground-collision scan
    condition_stall = 0x0800,
    condition_overspeed = 0x1000,
};
extern uint16_t skarn_condition;
static_assert(sizeof(skarn_condition) == 2);

// The conditions that count for the master caution.
constexpr uint16_t master_caution_conditions = condition_fuel_low | condition_bingo_fuel |
                                               condition_altitude_caution | condition_departure |
                                               condition_too_heavy_to_land | condition_harm_self_protect |
                                               condition_stall | condition_overspeed;

// Clock times of an electrical failure and of the total shutdown.
extern int32_t electrical_failure_start_time;
extern int32_t total_shutdown_start_time;

// Flight start, networked restart and a re-arming landing: every fault flag and word cleared,
// then initialise_condition_status.
void initialise_skarn_fault_status();
// Every condition flag cleared.
void initialise_condition_status();
// The active faults and cautions, 0 to 50: the 30 system flags but ECM, the twelve words and the
// eight conditions that count. The avionics cycle lights the master caution when it rises.
int32_t check_for_faults();

} // namespace skarn
