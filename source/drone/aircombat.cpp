// source/drone/aircombat.cpp
#include "source/drone/aircombat.h"

#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"

namespace skarn {

// Turns a wingman's task number into a radio sample and works out the point a weaving aircraft
// steers for, while the pursuit step returns 0 for each drone.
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
    constexpr int64_t ahead = 20000 * 256;
    const waypoint_record* w = drone->current_waypoint;
    if (w && w->z == 0)
        return;
    // Heights are drawn in feet and multiplied by 256 to match world positions, so 2,500 ft
    // becomes 640,000.
    int64_t up;
    if (!w)
        up = (rand() % 6000) - 3000;
    else if (w->z < drone->position.z)
        up = -(2000 + rand() % 1000);
    else
        up = 2000 + rand() % 1000;
    up *= 256;
    int32_t m[9];
    get_transformation_matrix(drone->heading, drone->pitch, 0, m);
    // Row 1 of the matrix is the nose direction and row 2 the up axis, both scaled by 2^31; the
    // products need 64 bits before the shift.
    for (int32_t i = 0; i < 3; ++i)
        out_point[i] = static_cast<int32_t>(static_cast<int64_t>(i == 0   ? drone->position.x
                                                                  : i == 1 ? drone->position.y
                                                                           : drone->position.z) +
                                            ((ahead * m[3 + i] + up * m[6 + i]) >> 31));
}

} // namespace skarn
