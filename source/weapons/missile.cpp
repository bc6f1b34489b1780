// source/weapons/missile.cpp
#include "source/weapons/missile.h"

#include "source/gameloop.h"

namespace skarn {

void set_round_velocity(weapon_round*) {}

void calculate_round_movement(weapon_round* round, int32_t move[3])
{
    // The step's distance: speed (units per second) by delta_time (Q31 seconds).
    const int64_t step = (int64_t{round->speed} * delta_time) >> 31;
    for (int i = 0; i < 3; i++) {
        move[i] = static_cast<int32_t>((int64_t{round->viewpoint.matrix[3 + i]} * step) >> 31);
        round->velocity[i] = static_cast<int32_t>((int64_t{round->viewpoint.matrix[3 + i]} * round->speed) >> 31);
    }
}

} // namespace skarn
