// source/avionics/mfd/laser.cpp
#include "source/avionics/mfd/laser.h"

namespace skarn {

int32_t is_laser_on_and_ok()
{
    return 0;
}

int32_t are_we_receiving_laser_ok()
{
    return 0;
}
void initialise_laser_designator() {}

} // namespace skarn
