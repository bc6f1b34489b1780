// source/avionics/hud/hudaa.cpp
#include "source/avionics/hud/hudaa.h"

#include <cmath>

#include "source/calllog.h"
#include "library/maths/trig.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"

namespace skarn {

int32_t gun_mode = 1;

void draw_hud_weapon_radar_symbology() {}
void draw_gun_mode_symbology() {}
void draw_air_to_air_hud_cues() {}
void draw_missile_boresight_circle() {}
void draw_amraam_fov_circle() {}
void draw_nird_circle() {}
void draw_relative_range_bar() {}
void draw_target_designator_box() {}
void draw_target_designator_diamond() {}
void draw_steering_dot() {}
void display_time_of_flight() {}
void display_target_range() {}
void draw_in_range_cue_text() {}
void draw_eegs_target_designator() {}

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
