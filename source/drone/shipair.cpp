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
drone_record* get_drone_carrier(const drone_record*) { return nullptr; }
int32_t drone_has_landed(drone_record*, object_3d_instance*, const vec3d*) { return 0; }
void set_up_user_on_carrier() { note_call("set_up_user_on_carrier"); }

} // namespace skarn
