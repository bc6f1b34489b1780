// source/drone/aircombat.cpp
#include "source/drone/aircombat.h"

#include "source/drone/drone.h"

namespace skarn {

int32_t get_wingman_id_sample(const drone_record* drone)
{
    if (!drone)
        return -1;
    if (drone->number_in_task <= 0)
        return 335;
    int32_t sample = 334 + drone->number_in_task;
    return sample > 341 ? 341 : sample;
}

} // namespace skarn
