// source/avionics/autoland.cpp
#include "source/avionics/autoland.h"

#include "source/avionics/avionics.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/model.h"

namespace skarn {

static int32_t autoland_stage;
int32_t flight_plan_min_x, flight_plan_max_x, flight_plan_min_y, flight_plan_max_y;

void initialise_auto_land()
{
    auto_pilot_enabled = 0;
    autoland_stage = 0;
    autoland_on = 0;
}

void initialise_landing_weight_monitor()
{
    carrier_landing_weight_check = 0;
    field_landing_weight_check = 0;
}

int32_t monitor_carrier_landing_weight()
{
    carrier_landing_weight_check =
        (carrier_landing_check() || carrier_approach_check()) && model_total_weight > carrier_landing_weight_limit;
    return carrier_landing_weight_check;
}

int32_t monitor_field_landing_weight()
{
    field_landing_weight_check =
        (field_landing_check() || field_approach_check()) && model_total_weight > field_landing_weight_limit;
    return field_landing_weight_check;
}

void initialise_flight_plan_extents()
{
    waypoint_record* w = user_drone ? user_drone->first_waypoint : nullptr;
    if (!w)
        return;
    flight_plan_min_x = flight_plan_max_x = w->x;
    flight_plan_min_y = flight_plan_max_y = w->y;
    for (; w; w = get_next_waypoint(w)) {
        flight_plan_min_x = w->x < flight_plan_min_x ? w->x : flight_plan_min_x;
        flight_plan_max_x = w->x > flight_plan_max_x ? w->x : flight_plan_max_x;
        flight_plan_min_y = w->y < flight_plan_min_y ? w->y : flight_plan_min_y;
        flight_plan_max_y = w->y > flight_plan_max_y ? w->y : flight_plan_max_y;
    }
}

} // namespace skarn
