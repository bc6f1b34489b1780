// source/avionics/hud/hudaa.cpp
#include "source/avionics/hud/hudaa.h"

#include <cmath>

#include "library/maths/trig.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"

namespace skarn {

int32_t calculate_closure_rate()
{
    if (current_target.type == target_kind_none || !model_vp)
        return 0;
    const int64_t d[3] = {static_cast<int64_t>(current_target.position[0]) - model_vp->x,
                          static_cast<int64_t>(current_target.position[1]) - model_vp->y,
                          static_cast<int64_t>(current_target.position[2]) - model_vp->z};
    const double length = std::sqrt(static_cast<double>(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    if (length <= 0.0)
        return 0;
    double along = 0.0;
    for (int32_t i = 0; i < 3; i++)
        along += static_cast<double>(d[i]) / length * current_target.closing_velocity[i];
    return static_cast<int32_t>(along / 432.0);
}

} // namespace skarn
