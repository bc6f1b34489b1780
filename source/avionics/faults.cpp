// source/avionics/faults.cpp
#include "source/avionics/faults.h"

namespace skarn {

skarn_fault_record skarn_faults;
uint32_t skarn_condition;

} // namespace skarn
