// source/drone/drone.cpp
#include "source/drone/drone.h"

#include "source/calllog.h"

namespace skarn {

drone_record* user_drone;
drone_record* debug_drone;

static drone_record* current_drone;

void set_current_drone(drone_record* drone)
{
    note_call("set_current_drone");
    current_drone = drone;
}

drone_record* get_current_drone() { return current_drone; }

int32_t set_next_drone_view(int32_t)
{
    note_call("set_next_drone_view");
    return 1;
}

int32_t set_last_drone_view(int32_t)
{
    note_call("set_last_drone_view");
    return 1;
}

} // namespace skarn
