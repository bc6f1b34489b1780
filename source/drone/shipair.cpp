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
int32_t get_carrier_aircraft_landing_point(drone_record*, int32_t*) { return 0; }
int32_t get_drone_carrier_deck_level(const drone_record*) { return 0; }
void drone_land_on_carrier(drone_record*) { note_call("drone_land_on_carrier"); }

} // namespace skarn
