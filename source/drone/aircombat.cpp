// source/drone/aircombat.cpp
#include "source/drone/aircombat.h"

#include "library/maths/trig.h"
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

int32_t new_drone_air_combat_model(drone_record*)
{
    return 0;
}

void get_bob_and_weave_point(drone_record* drone, int32_t out_point[3])
{
    constexpr int64_t ahead = 5120000;      // 20,000 ft
    int64_t across = (ahead * table_cosine(drone->pitch)) >> 31;
    out_point[0] = static_cast<int32_t>(drone->position.x + ((across * table_sine(drone->heading)) >> 31));
    out_point[1] = static_cast<int32_t>(drone->position.y + ((across * table_cosine(drone->heading)) >> 31));
    out_point[2] = static_cast<int32_t>(drone->position.z + ((ahead * table_sine(drone->pitch)) >> 31));
}

} // namespace skarn
