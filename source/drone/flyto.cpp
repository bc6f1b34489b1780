// source/drone/flyto.cpp
#include "source/drone/flyto.h"

#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"

namespace skarn {

const int32_t water_drone_characteristics[7][9] = {
    {2386093, 23860929, 0, 0, 4320, 0, 0, 0, 0},
    {11930465, 23860929, 0, 8, 8640, 0, 0, 0, 0},
    {5965232, 23860929, 0, 4, 6480, 0, 0, 0, 0},
    {23860929, 23860929, 0, 12, 15120, 0, 0, 0, 0},
    {11930465, 35791394, 0, 21, 4320, 0, 0, 0, 0},
    {47721859, 59652324, 0, 43, 15120, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// A per-second amount over this sub-step.
static int32_t per_step(int64_t per_second)
{
    return static_cast<int32_t>(per_second * delta_time >> 31);
}

int32_t drone_fly_to(drone_record* drone, const int32_t point[3], int32_t, int32_t turn_rate, int32_t,
                     int32_t acceleration, int32_t minimum_speed, int32_t maximum_speed, int32_t radius)
{
    const waypoint_record* w = drone->current_waypoint;
    if (drone->speed == 0 && (!w || w->speed == 0))
        return 1;
    const int32_t step = per_step(drone->speed);
    const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(point[0]) - static_cast<uint32_t>(drone->position.x));
    const int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(point[1]) - static_cast<uint32_t>(drone->position.y));
    const int32_t arrived = get_approx_2d_range(dx, dy) <= radius;

    if (dx || dy) {
        const int32_t turn = static_cast<int32_t>(iarctan360f(dx, dy) - drone->heading);
        const int32_t limited = turn > turn_rate ? turn_rate : turn < -turn_rate ? -turn_rate : turn;
        drone->heading += static_cast<binary_angle>(per_step(limited));
    }
    drone->pitch = drone->roll = 0;

    const int32_t wanted = w ? w->speed : drone->speed;
    const int32_t change = wanted - drone->speed;
    if (change > -4 && change < 4) {
        drone->speed = wanted;
    } else {
        const int32_t most = per_step(static_cast<int32_t>(acceleration * 0.6));
        drone->speed += change > most ? most : change < -most ? -most : change;
    }
    if (maximum_speed > 0 && drone->speed > maximum_speed)
        drone->speed = maximum_speed;
    if (drone->speed < minimum_speed)
        drone->speed = minimum_speed;

    drone->velocity[0] = q31_mul(step, table_sine(drone->heading));
    drone->velocity[1] = q31_mul(step, table_cosine(drone->heading));
    drone->velocity[2] = 0;
    set_orientation(drone);
    move_mobile_object(&drone->object, drone->velocity[0], drone->velocity[1], 0);
    return arrived;
}

} // namespace skarn
