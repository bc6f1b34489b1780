// source/menus/maps/map.cpp
#include "source/menus/maps/map.h"

#include "source/calllog.h"

namespace skarn {

static int32_t current_map = 3;

void set_map(int32_t zone) { current_map = zone; }
int32_t get_map() { return current_map; }
void initialise_map_screen() {}

ui_object* map_exit_button;
ui_object* map_debrief_exit_button;
ui_object* map_tool_box;
ui_object* map_takeoff_button;
ui_object* map_remote_controlled_box;

void set_res_to_frontend_res() { note_call("set_res_to_frontend_res"); }
void redraw_map_waypoint() { note_call("redraw_map_waypoint"); }
void DeleteCurrentPayload() { note_call("DeleteCurrentPayload"); }

} // namespace skarn
