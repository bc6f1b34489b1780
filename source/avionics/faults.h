// source/avionics/faults.h
#pragma once
#include <cstdint>

namespace skarn {

// The player aircraft's faults and condition.
// 32 single-bit system faults (bit n is bit n mod 8 of byte n div 8), then six pairs of fault
// words, left engine then right engine (non-zero: the fault is present).
struct skarn_fault_record {
    uint8_t system[4];
    uint16_t fuel_leak[2];
    uint16_t bleed_air_failure[2];
    uint16_t engine_fault[2];
    uint16_t engine_fire[2];
    uint16_t afterburner_failure[2];
    uint16_t ingestion[2];
};
static_assert(sizeof(skarn_fault_record) == 28);
extern skarn_fault_record skarn_faults;

constexpr int32_t fault_electrical = 25;
inline bool skarn_fault_set(int32_t n) { return (skarn_faults.system[n / 8] >> (n % 8)) & 1; }
inline void set_skarn_fault(int32_t n) { skarn_faults.system[n / 8] |= static_cast<uint8_t>(1u << (n % 8)); }

// Condition bits: 0x01 fuel low, 0x10 master caution, 0x40 pilot ejected, 0x80 departure,
// 0x1000 overspeed.
extern int32_t skarn_condition;
constexpr int32_t condition_pilot_ejected = 0x40;

// Clock times of an electrical failure and of the total shutdown.
extern int32_t electrical_failure_start_time;
extern int32_t total_shutdown_start_time;

// Clears the fault bits and words and the low 13 bits of skarn_condition.
void initialise_skarn_fault_status();

} // namespace skarn
