// source/avionics/faults.h
#pragma once
#include <cstdint>

namespace skarn {

// The player aircraft's faults: 32 single-bit system faults (bit n is bit n mod 8 of byte
// n div 8), then pairs of fault words, left engine first; a non-zero word is a fault present.
struct skarn_fault_record {
    uint8_t bits[4];
    uint16_t fuel_leak[2];
    uint16_t bleed_air_failure[2];
    uint16_t engine_fault[2];
    uint16_t engine_fire[2];
    uint16_t afterburner_failure[2];
    uint16_t ingestion[2];
};
static_assert(sizeof(skarn_fault_record) == 28);
extern skarn_fault_record skarn_faults;

// The system faults the flight model reads, by number.
enum : int32_t {
    fault_ufc = 0,
    fault_rwr = 2,
    fault_mpcd = 4,
    fault_autopilot = 5,
    fault_ddi_left = 6,
    fault_ddi_right = 7,
    fault_iff = 10,
    fault_nctr = 11,
    fault_laser_designator = 12,
    fault_ew = 14,
    fault_recon_pod = 16,
    fault_avionics_further = 18,    // set by the bleed-air cascade; nothing shows it
    fault_flight_control_damage = 19,
    fault_hook = 20,
    fault_gear_damage = 21,
    fault_speedbrake = 22,
    fault_flaps = 23,
    fault_oxygen = 24,
    fault_electrical = 25,
    fault_pnvs = 28,
    fault_controls_jammed = 29,     // every secondary control and the wheel brakes
    fault_apu_fire = 30,
};

inline int32_t skarn_fault_bit(int32_t n)
{
    return (skarn_faults.bits[n >> 3] >> (n & 7)) & 1;
}

inline void set_skarn_fault_bit(int32_t n, int32_t on)
{
    auto mask = static_cast<uint8_t>(1u << (n & 7));
    skarn_faults.bits[n >> 3] = static_cast<uint8_t>(on ? skarn_faults.bits[n >> 3] | mask
                                                         : skarn_faults.bits[n >> 3] & ~mask);
}

// The aircraft's condition bits: 0x01 fuel low, 0x10 master caution lit, 0x40 pilot ejected,
// 0x80 departure from controlled flight, 0x1000 overspeed.
extern uint32_t skarn_condition;
constexpr uint32_t condition_fuel_low = 0x01;
constexpr uint32_t condition_master_caution = 0x10;
constexpr uint32_t condition_pilot_ejected = 0x40;
constexpr uint32_t condition_overspeed = 0x1000;

// Clock times of an electrical failure and of the total shutdown.
extern int32_t electrical_failure_start_time;
extern int32_t total_shutdown_start_time;
// Clears the fault bits and words and the low 13 bits of skarn_condition.
void initialise_skarn_fault_status();

} // namespace skarn
