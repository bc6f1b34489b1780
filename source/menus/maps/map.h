// source/menus/maps/map.h
#pragma once
#include <cstdint>

namespace skarn {

// The war zone in play: 1 Barents Sea, 2 Indian Ocean, 3 Albania, 4 home training zone. The
// map screen itself comes with the planner.
void set_map(int32_t zone);
int32_t get_map();
void initialise_map_screen();

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
struct ui_object;
extern ui_object* map_exit_button;
extern ui_object* map_debrief_exit_button;
extern ui_object* map_tool_box;
extern ui_object* map_takeoff_button;
extern ui_object* map_remote_controlled_box;
void set_res_to_frontend_res();
void redraw_map_waypoint();
void DeleteCurrentPayload();

} // namespace skarn
