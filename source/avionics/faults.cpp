// source/avionics/faults.cpp
#include "source/avionics/faults.h"

namespace skarn {

skarn_fault_record skarn_faults;
uint32_t skarn_condition;
int32_t electrical_failure_start_time, total_shutdown_start_time;

} // namespace skarn
