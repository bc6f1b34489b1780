// source/models/model.cpp
#include "source/models/model.h"

#include "source/calllog.h"
#include <cstdio>
#include "source/gameloop.h"

namespace skarn {

viewpoint model_vp;
int32_t auto_pilot_enabled;
int32_t skarn_landed;
int32_t landed_for_20sec;
int32_t first_reload_since_landing;

void update_flight_model()
{
    char values[48];
    std::snprintf(values, sizeof values, "%.9g %d", frame_time, delta_time);
    note_call("update_flight_model", values);
}

void initialise_flight_model() { note_call("initialise_flight_model"); }
void register_flight_model_keys() { note_call("register_flight_model_keys"); }
void turn_on_lights() { note_call("turn_on_lights"); }

} // namespace skarn
