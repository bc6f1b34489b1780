// source/avionics/faults.cpp
#include "source/avionics/faults.h"

#include "source/calllog.h"

namespace skarn {

skarn_fault_record skarn_faults;
uint32_t skarn_condition;
int32_t electrical_failure_start_time;
int32_t total_shutdown_start_time;

void initialise_skarn_fault_status()
{
    note_call("initialise_skarn_fault_status");
    skarn_faults = {};
    skarn_condition &= ~0x1FFFu;
}

} // namespace skarn
