// source/avionics/hud/hudaa.cpp
#include "source/avionics/hud/hudaa.h"

#include <cmath>

#include "source/calllog.h"
#include "source/weapons/targets.h"

namespace skarn {

int32_t calculate_target_range()
{
    if (current_target.type == target_kind_none)
        return 0;
    const double x = current_target.relative_position[0], y = current_target.relative_position[1],
                 z = current_target.relative_position[2];
    const double range = std::sqrt(x * x + y * y + z * z);
    return range > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(range);
}

void draw_breakaway_cross() { note_call("draw_breakaway_cross"); }

} // namespace skarn
