// source/weapons/bombs.cpp
#include "source/weapons/bombs.h"

#include <cmath>

#include "library/maths/matrix.h"
#include "source/gameloop.h"

namespace skarn {

// 32 ft/s2 in world units.
static constexpr int32_t gravity = 8192;

static void fall(weapon_round* round, int32_t move[3])
{
    int32_t* v = round->velocity;
    v[2] = q31_saturate(q31_wide{v[2]} - q31_mul(gravity, delta_time));
    for (int i = 0; i < 3; i++)
        move[i] = q31_mul(v[i], delta_time);
    if (v[0] == 0 && v[1] == 0 && v[2] == 0)
        return;
    // The nose follows the flight path; a store falling straight down keeps its heading.
    if (v[0] != 0 || v[1] != 0)
        round->heading = static_cast<int32_t>(iarctan360f(v[0], v[1]));
    const double horizontal = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1]);
    round->pitch = static_cast<int32_t>(iarctan360f(v[2], truncate_to_int32(horizontal)));
    get_transformation_matrix(static_cast<binary_angle>(round->heading), static_cast<binary_angle>(round->pitch),
                              static_cast<binary_angle>(round->roll), round->viewpoint.matrix);
}

void calculate_simple_round_move(weapon_round* round, int32_t move[3])
{
    fall(round, move);
}

void calculate_guided_bomb_round_move(weapon_round* round, int32_t move[3])
{
    fall(round, move);
}

} // namespace skarn
