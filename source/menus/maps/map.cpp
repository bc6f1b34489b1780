// source/menus/maps/map.cpp
#include "source/menus/maps/map.h"
#include "library/maths/trig.h"

#include "source/drone/task.h"
#include "source/drone/waypoint.h"

#include "library/3dvisual/map2d.h"
#include "library/config/prefs.h"
#include "library/system/mouse.h"
#include "source/avionics/avionics.h"
#include "source/avionics/ilsbeacn.h"
#include "source/calllog.h"
#include "source/visual.h"
#include "source/weather.h"

#include <cstdio>

namespace skarn {

// Holds the chosen war zone and switches the game's world to it. set_map looks the zone up in two
// tables, fills game_visual_init and calls load_map_data, which hands that record to
// load_map_world. The zone number stops a repeat of the same choice, and the load flag stops a
// repeat of the load. Small waypoint and task queries follow, which accept null pointers.
static int32_t current_map;
int32_t load_map_data_required = 1;
void (*load_map_world)(visual_initialisation_record* record) = initialise_3d_visual;

// The folder of each war zone's world files.
static const char* const war_zone_directories[5] = {"", "barents.wz", "india.wz", "albania.wz", "lemoore.wz"};

// Each war zone's moving-map palette, its land colour and its sea, river and lake colour.
struct war_zone_map_colours {
    const char* palette;
    int32_t land_red, land_green, land_blue;
    int32_t sea_red, sea_green, sea_blue;
};
static const war_zone_map_colours war_zone_map[5] = {
    {"", 0, 0, 0, 0, 0, 0},
    {"barents.wz\\barents.pal", 110, 110, 110, 0, 20, 63},
    {"india.wz\\india.pal", 62, 97, 54, 0, 20, 88},
    {"albania.wz\\albania.pal", 110, 110, 110, 0, 20, 63},
    {"lemoore.wz\\lemoore.pal", 53, 41, 14, 0, 26, 66},
};

task_record* player_airfield_task_id[4];

const char* const waypoint_type_text[25] = {
    "Not Used", "Departure", "Turning", "Cap Start", "Target", "Optional Target", "Recon", "Landing",
    "Approach", "Initial Point", "Human Turn / Easy", "Human Defend", "Human Attack", "Human Ambush",
    "Human Boarding", "Deploy", "Cap End", "Mine Lay", "Carrier Takeoff", "Carrier Landing",
    "Carrier Approach", "Carrier Post-Takeoff", "Carrier Pre-Approach", "Post Takeoff", "Unknown Waypoint",
};

int32_t current_fuel_load = 4;

void load_map_data()
{
    if (!load_map_data_required)
        return;
    // The two lowest flag bits are cleared for the load and are not put back afterwards; the line
    // after the load only takes the full-world bit out again.
    game_visual_init.flags = static_cast<uint8_t>((game_visual_init.flags & ~3u) | visual_init_full_world);
    load_map_world(&game_visual_init);
    load_map_data_required = 0;
    game_visual_init.flags = static_cast<uint8_t>(game_visual_init.flags & ~visual_init_full_world);
}

void set_map(int32_t zone)
{
    if (zone == current_map)
        return;
    // Stored before the range check, so zone 0 is remembered without loading anything; choosing 2,
    // 0 and 2 again therefore loads zone 2 twice.
    current_map = zone;
    if (zone < 1 || zone > 4)
        return;
    // The map colours first: loading the world reads the palette into the map's ramps.
    const war_zone_map_colours& c = war_zone_map[zone];
    set_warzone(c.palette, c.land_red, c.land_green, c.land_blue, c.sea_red, c.sea_green, c.sea_blue);
    map_palette_start_colour = 99;
    std::snprintf(game_visual_init.data_directory, sizeof game_visual_init.data_directory, "3ddata\\");
    std::snprintf(game_visual_init.war_zone_directory, sizeof game_visual_init.war_zone_directory, "%s\\",
                  war_zone_directories[zone]);
    set_preferences_int("Set Map", zone);
    set_mouse_pointer(mp_wait);
    // An earlier zone's load leaves this at 0, and load_map_data would then return at once.
    load_map_data_required = 1;
    load_map_data();
    load_ils_data();
    load_map_met_data();
}

int32_t get_map() { return current_map; }
void initialise_map_screen() {}

int32_t get_fixed_waypoint(waypoint_record* waypoint)
{
    return waypoint ? waypoint->fixed : 0;
}

// The given task is tested first, so a search for a further marked task starts from the found
// task's next.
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

// Takes the dot product of the heading (sine on x, cosine on y) and the vector to the waypoint.
// Zero, which means exactly abeam or on the spot, counts as ahead. With s 0 and c 499, a dy of 100
// gives 49900 and the answer 1, a dy of -100 gives -49900 and 0.
int32_t check_if_facing_waypoint(int32_t x, int32_t y, uint32_t heading, const waypoint_record* waypoint)
{
    if (!waypoint)
        return 0;
    int64_t s = (static_cast<int64_t>(table_sine(heading)) * 500) >> 31;
    int64_t c = (static_cast<int64_t>(table_cosine(heading)) * 500) >> 31;
    // Waypoint coordinates are in 1/256 ft, so 25600 becomes 100; 64 bits keep the difference and
    // the products from overflowing.
    int64_t dx = static_cast<int64_t>(waypoint->x / 256) - x;
    int64_t dy = static_cast<int64_t>(waypoint->y / 256) - y;
    return s * dx + c * dy >= 0;
}

} // namespace skarn
