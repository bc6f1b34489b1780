// source/drone/waypoint.cpp
#include "source/drone/waypoint.h"

#include "source/calllog.h"

namespace skarn {

static waypoint_record* planner_current_waypoint;

void set_current_waypoint(waypoint_record* waypoint)
{
    note_call("set_current_waypoint");
    planner_current_waypoint = waypoint;
}

waypoint_record* get_current_waypoint() { return planner_current_waypoint; }

void set_drone_dependent_waypoints() { note_call("set_drone_dependent_waypoints"); }
void update_drone_dependent_waypoints() { note_call("update_drone_dependent_waypoints"); }

} // namespace skarn
