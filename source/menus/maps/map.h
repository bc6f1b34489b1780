// source/menus/maps/map.h
#pragma once
#include <cstdint>

namespace skarn {

struct task_record;
struct waypoint_record;

// The war zone in play: 0 none (at start), 1 Barents Sea, 2 Indian Ocean, 3 Albania, 4 home
// training zone. Choosing another zone points the game's visual record at the zone's folder,
// stores "Set Map", loads the zone's world once and reads its runway beacons and met file; the
// same zone again does nothing. The map screen itself comes with the planner.
void set_map(int32_t zone);
int32_t get_map();
// 1 until the chosen zone's world has been loaded.
extern int32_t load_map_data_required;
// Loads the zone's whole world (textures, terrain, features, shapes, ground objects, stars)
// when required, leaving the record's full-world bit clear so that a flight's start reloads
// none of it.
void load_map_data();
// What loads the world: initialise_3d_visual. Tests that choose a zone without its world put
// a recorder here.
struct visual_initialisation_record;
extern void (*load_map_world)(visual_initialisation_record* record);
void initialise_map_screen();
// The fuel-load level 0-4 chosen on the payload screen.
extern int32_t current_fuel_load;

// The tasks of the player's airfield squadrons, none when absent; the squadron markings of the
// player's aircraft type follow entries 1-3.
extern task_record* player_airfield_task_id[4];

// The names of the 25 waypoint types.
extern const char* const waypoint_type_text[25];

// The waypoint's fixed flag: the planner may not move it.
int32_t get_fixed_waypoint(waypoint_record* waypoint);
// The first task from this one on (following next links) marked as the player's; none.
task_record* update_command_user_task_user_pointer(task_record* task);

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
struct ui_object;
extern ui_object* map_exit_button;
extern ui_object* map_debrief_exit_button;
extern ui_object* map_tool_box;
extern ui_object* map_takeoff_button;
extern ui_object* map_remote_controlled_box;
void set_res_to_frontend_res();
void redraw_map_waypoint();

struct waypoint_record;
// 1 when the waypoint lies in the half-plane ahead of the point (x, y in feet) on the heading.
int32_t check_if_facing_waypoint(int32_t x, int32_t y, uint32_t heading, const waypoint_record* waypoint);

} // namespace skarn
