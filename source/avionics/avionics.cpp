// source/avionics/avionics.cpp
#include "source/avionics/avionics.h"

#include "source/avionics/cockpit.h"
#include "source/avionics/ilsbeacn.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/flols.h"
#include "source/drone/task.h"
#include "source/drone/wingman.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/model.h"

namespace skarn {

int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;

int32_t target_track_mode;
int32_t cursor_control_mfd;
int32_t autoland_on;

int32_t prefs_extended_talkdown_enabled;
int32_t carrier_landing_weight_check;

void initialise_avionics_systems()
{
    note_call("initialise_avionics_systems");
    initialise_flols_lights_status();
    // The clearance of the last flight does not carry into this one.
    carrier_landing_clearance = carrier_landing_ball_request = 0;
    stored_pretalkdown_waypoint = nullptr;
    enable_extended_talkdown = extended_talkdown_complete = cancel_landing_clearance = 0;
    carrier_landing_weight_check = 0;
    prefs_extended_talkdown_enabled = extended_talkdown;
}

int32_t monitor_carrier_landing_weight()
{
    carrier_landing_weight_check = (carrier_landing_check() || carrier_approach_check()) && model_total_weight > 40900.0;
    return carrier_landing_weight_check;
}

void update_avionics_systems()
{
    note_call("update_avionics_systems");
    monitor_carrier_landing_weight();
}

int32_t do_next_waypoint()
{
    if (!user_drone || !user_drone->current_waypoint)
        return 1;
    waypoint_record* next = user_drone->current_waypoint->next;
    user_drone->current_waypoint = next ? next : user_drone->first_waypoint;
    return 1;
}
void draw_avionics_displays() { note_call("draw_avionics_displays"); }
void register_avionics_keys() { note_call("register_avionics_keys"); }
void register_visual_detail_keys() { note_call("register_visual_detail_keys"); }
void tacan_beacon_list__clear() { note_call("tacan_beacon_list__clear"); }
void find_tacan_beacons_from_map_data_and_initialise_them()
{
    note_call("find_tacan_beacons_from_map_data_and_initialise_them");
    a_pointer_to_a_allied_awacs = nullptr;
    for (task_record* task = get_first_task(); task; task = get_next_task(task))
        for (drone_record* d = task->first_drone; d; d = get_next_drone(d))
            if (get_drone_object_number(d) == awacs_shape && get_drone_side(d) == 1) {
                a_pointer_to_a_allied_awacs = d;
                return;
            }
}
void initialise_airfield_number() { note_call("initialise_airfield_number"); }
void initialise_flight_plan_extents() { note_call("initialise_flight_plan_extents"); }
void compile_EWR_threats() { note_call("compile_EWR_threats"); }
void reset_ingame_mouse() { note_call("reset_ingame_mouse"); }
void update_ingame_mouse() { note_call("update_ingame_mouse"); }
void init_gforce_faders() { note_call("init_gforce_faders"); }
void deinit_gforce_faders() { note_call("deinit_gforce_faders"); }
void update_g_force_effects() { note_call("update_g_force_effects"); }
void draw_gforce_effects() { note_call("draw_gforce_effects"); }
void load_ils_data() { note_call("load_ils_data"); }

} // namespace skarn
