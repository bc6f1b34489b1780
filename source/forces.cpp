// source/forces.cpp
#include "source/forces.h"

namespace skarn {

int32_t get_forces_range_modifier()
{
    return 100;
}

int32_t get_forces_fire_interval_modifier()
{
    return 100;
}

int32_t get_forces_burst_size_modifier()
{
    return 100;
}

} // namespace skarn
