// source/avionics/faults.cpp
#include "source/avionics/faults.h"

#include <bit>

#include "source/calllog.h"

namespace skarn {

// Holds the aircraft's fault record and warning conditions, clears them together for a fresh
// start, and counts the active ones on request from the packed bits, the per-engine words and the
// condition mask.
skarn_fault_record skarn_faults;
uint16_t skarn_condition;
int32_t electrical_failure_start_time;
int32_t total_shutdown_start_time;

void initialise_skarn_fault_status()
{
    note_call("initialise_skarn_fault_status");
    skarn_faults = {};
    initialise_condition_status();
}

void initialise_condition_status() { skarn_condition = 0; }

int32_t check_for_faults()
{
    const skarn_fault_record& f = skarn_faults;
    int32_t count = 0;
    for (int32_t n = 0; n < skarn_fault_flags; n++)
        if (n != fault_ecm)
            count += skarn_fault_bit(n);
    for (int32_t i = 0; i < 2; i++)
        count += (f.fuel_leak[i] != 0) + (f.bleed_air_failure[i] != 0) + (f.engine_fault[i] != 0) +
                 (f.engine_fire[i] != 0) + (f.afterburner_failure[i] != 0) + (f.ingestion[i] != 0);
    // The master caution's own bit is outside the mask, so lighting it does not raise the count.
    return count + std::popcount(static_cast<uint16_t>(skarn_condition & master_caution_conditions));
}

} // namespace skarn
