// source/drone/shipair.cpp
#include "source/drone/shipair.h"

#include "source/calllog.h"

namespace skarn {

int32_t register_carrier_aircraft(drone_record*)
{
    note_call("register_carrier_aircraft");
    return 0;
}
void drone_take_off_from_carrier(drone_record*) { note_call("drone_take_off_from_carrier"); }
int32_t get_drone_carrier_speed(const drone_record*) { return 0; }
// No ship takes aircraft yet, so the table is always empty.
void initialise_aircraft_carriers() {}

} // namespace skarn
