// source/models/approach.cpp
#include "source/models/approach.h"

#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"

namespace skarn {

waypoint_record* player_current_waypoint()
{
    return user_drone ? user_drone->current_waypoint : nullptr;
}

static int32_t current_type_is(int32_t a, int32_t b = -1)
{
    const waypoint_record* w = player_current_waypoint();
    return w && (w->type == a || w->type == b) ? 1 : 0;
}

int32_t preapproach_wp_check() { return current_type_is(waypoint_carrier_pre_approach); }
int32_t carrier_preapproach_check() { return current_type_is(waypoint_carrier_pre_approach); }
int32_t approach_wp_check() { return current_type_is(waypoint_approach, waypoint_carrier_approach); }
int32_t landing_wp_check() { return current_type_is(waypoint_landing, waypoint_carrier_landing); }
int32_t carrier_approach_check() { return current_type_is(waypoint_carrier_approach); }
int32_t carrier_landing_check() { return current_type_is(waypoint_carrier_landing); }
int32_t field_approach_check() { return current_type_is(waypoint_approach); }
int32_t field_landing_check() { return current_type_is(waypoint_landing); }

// No approach is flown until the approach guidance is built.
void monitor_aborted_landing() {}
int32_t determine_approach_status() { return 0; }

double calculate_ils_heading_steering_command() { return model.state.heading; }
double calculate_ils_pitch_steering_command() { return model.state.pitch; }
double calculate_ils_vdist_steering_command(const waypoint_record*) { return model.state.pitch; }

carrier_stack_waypoint carrier_stack_waypoints[carrier_stack_points];
void initialise_carrier_stack_waypoints() {}
void update_carrier_stack_waypoints() {}

} // namespace skarn
