// source/drone/morv.cpp
#include "source/drone/morv.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/weapons.h"
#include "source/calllog.h"

namespace skarn {

static viewpoint morv_viewpoint;
static object_3d_instance morv_object;
static int32_t morv_built;

void setup_morv_drone()
{
    note_call("setup_morv_drone");
    // The first task is the player's; its first drone is the player's aircraft, which starts where
    // the drones' set-up placed it on its route. Its own 3D object stays as the mission made it
    // until the aircraft is built into it; the flight model flies the object below.
    speedbrake_state = takeoff_control_surface_state = aoa_stabiliser_state = wheelbrake_state = arrestor_hook_state = flaps_state = 0;
    set_user_task(get_first_task());
    drone_record* player = nullptr;
    if (qlnet_game == 0 || qlnet_game == 5 || qlnet_game == 6)
        player = get_user_task() ? get_user_task()->first_drone : nullptr;
    if (player) {
        user_drone = player;
        morv_viewpoint = player->position;
    }
    if (morv_built) {
        remove_mobile_object(&morv_object);
        destruct_3d_object(&morv_object);
    }
    construct_3d_object(1318, &morv_object, &morv_viewpoint, vek_pod_object_numbers);
    morv_built = 1;
    model_vp = &morv_viewpoint;
    model_3d = &morv_object;
    place_mobile_object(model_3d);
}

void update_afterburners() {}
void update_left_engine_fire(int32_t) {}
void update_right_engine_fire(int32_t) {}

void construct_skarn_drone(drone_record*)
{
    note_call("construct_skarn_drone");
    // The secondary controls' moving states advance once per drawn frame.
    update_undercarriage();
    update_speedbrake();
    update_takeoff_control_surfaces();
    update_arrestor_hook();
}

static int32_t waypoint_set, waypoint_x, waypoint_y;

int32_t get_player_waypoint_position(int32_t* x, int32_t* y)
{
    if (user_drone && user_drone->current_waypoint) {
        *x = user_drone->current_waypoint->x;
        *y = user_drone->current_waypoint->y;
        return 1;
    }
    *x = waypoint_x;
    *y = waypoint_y;
    return waypoint_set;
}

void set_player_waypoint_position(int32_t x, int32_t y)
{
    waypoint_set = 1;
    waypoint_x = x;
    waypoint_y = y;
}

} // namespace skarn
