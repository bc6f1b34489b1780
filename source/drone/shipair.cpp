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

} // namespace skarn
