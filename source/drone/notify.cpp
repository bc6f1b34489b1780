// source/drone/notify.cpp
#include "source/drone/notify.h"

#include "source/drone/drone.h"
#include "source/calllog.h"

namespace skarn {

void initialise_drone_notify_list(drone_record* drone)
{
    for (drone_record*& listener : drone->notify_list)
        listener = nullptr;
    drone->notify_type = 0;
}

void setup_drone_notify_lists() { note_call("setup_drone_notify_lists"); }

} // namespace skarn
