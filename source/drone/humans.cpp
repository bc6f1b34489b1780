// source/drone/humans.cpp
#include "source/drone/humans.h"
#include "source/calllog.h"

#include <cstdlib>

#include "library/debug/debug.h"
#include "source/drone/drone.h"

namespace skarn {

human_record* allocate_human_data()
{
    auto* h = static_cast<human_record*>(std::calloc(1, sizeof(human_record)));
    if (!h)
        debug_log_fatal_long("Out of memory", "\\source\\drone\\humans", __LINE__);
    return h;
}

// The walking human's record; its skeleton and animation come with the human movement.
void initialise_human(drone_record* drone)
{
    human_record* h = allocate_human_data();
    if (!h)
        return;
    h->leader = drone;
    drone->class_record = h;
}
void initialise_dshk(drone_record*) {}
void initialise_stretcher(drone_record*) {}

void init_human_shared_data() { note_call("init_human_shared_data"); }

} // namespace skarn
