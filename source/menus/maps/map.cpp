// source/menus/maps/map.cpp
#include "source/menus/maps/map.h"

#include "source/drone/task.h"
#include "source/drone/waypoint.h"

#include "source/calllog.h"

namespace skarn {

static int32_t current_map = 3;

task_record* player_airfield_task_id[4];

const char* const waypoint_type_text[25] = {
    "Not Used", "Departure", "Turning", "Cap Start", "Target", "Optional Target", "Recon", "Landing",
    "Approach", "Initial Point", "Human Turn / Easy", "Human Defend", "Human Attack", "Human Ambush",
    "Human Boarding", "Deploy", "Cap End", "Mine Lay", "Carrier Takeoff", "Carrier Landing",
    "Carrier Approach", "Carrier Post-Takeoff", "Carrier Pre-Approach", "Post Takeoff", "Unknown Waypoint",
};

int32_t current_fuel_load = 4;

void set_map(int32_t zone) { current_map = zone; }
int32_t get_map() { return current_map; }
void initialise_map_screen() {}

int32_t get_fixed_waypoint(waypoint_record* waypoint)
{
    return waypoint ? waypoint->fixed : 0;
}

task_record* update_command_user_task_user_pointer(task_record* task)
{
    for (; task; task = task->next)
        if (task->command_user_task)
            return task;
    return nullptr;
}

ui_object* map_exit_button;
ui_object* map_debrief_exit_button;
ui_object* map_tool_box;
ui_object* map_takeoff_button;
ui_object* map_remote_controlled_box;

void set_res_to_frontend_res() { note_call("set_res_to_frontend_res"); }
void redraw_map_waypoint() { note_call("redraw_map_waypoint"); }
void DeleteCurrentPayload() { note_call("DeleteCurrentPayload"); }

} // namespace skarn
