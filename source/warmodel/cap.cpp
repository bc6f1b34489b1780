// source/warmodel/cap.cpp
#include "source/warmodel/cap.h"

#include "source/warmodel/target_aquire.h"

namespace skarn {

void initialise_CAP_system() {}

void cap_drone_aquire_target(drone_record* drone)
{
    basic_aircraft_aquire_target(drone);
}

} // namespace skarn
