// source/drone/humans.cpp
#include "source/drone/humans.h"
#include "source/calllog.h"

#include <cstdlib>

#include "library/debug/debug.h"
#include "source/drone/drone.h"

namespace skarn {

bool is_human_shape(int32_t shape)
{
    return shape == 640 || shape == 743 || (shape >= 916 && shape <= 921) || shape == 984 ||
           (shape >= 987 && shape <= 989) || shape == 1307 || shape == 1658 || shape == 1661 || shape == 1673;
}

bool has_human_record(int32_t shape)
{
    return is_human_shape(shape) || shape == 852 || shape == 966 || shape == 1013;
}

human_record* get_human_record(const drone_record* drone)
{
    if (!drone || !has_human_record(drone->object.shape))
        return nullptr;
    return static_cast<human_record*>(drone->class_record);
}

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
