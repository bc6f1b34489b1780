// source/avionics/avionics.cpp
#include "source/avionics/avionics.h"

#include <cstdio>


#include "source/avionics/cockpit.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "library/maths/trig.h"
#include "source/drone/air_drone.h"
#include "source/drone/drone.h"
#include "source/drone/flols.h"
#include "source/drone/task.h"
#include "source/drone/wingman.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/menus/debrief/debrief.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"

namespace skarn {

cockpit_display_values_record cockpit_display_values;
int32_t low_fuel_warning_reset;

int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;

int32_t target_track_mode;
int32_t cursor_control_mfd;
int32_t autoland_on;

int32_t prefs_extended_talkdown_enabled;
int32_t carrier_landing_weight_check;
int32_t played_landing_message;

namespace {

constexpr int32_t waypoint_capture_range = 1351680;    // 5,280 ft
constexpr int32_t waypoint_passed_range = 25600;       // 100 ft
uint32_t last_waypoint_range = 0x7FFFFFFF;

} // namespace

void initialise_next_waypoint()
{
    played_landing_message = 0;
    last_waypoint_range = 0x7FFFFFFF;
}

void update_next_waypoint()
{
    if (!user_drone || !model_vp)
        return;
    waypoint_record* w = user_drone->current_waypoint;
    if (!w)
        return;
    const int64_t dx = static_cast<int32_t>(static_cast<uint32_t>(model_vp->x) - static_cast<uint32_t>(w->x));
    const int64_t dy = static_cast<int32_t>(static_cast<uint32_t>(model_vp->y) - static_cast<uint32_t>(w->y));
    const uint64_t square = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    const uint32_t d = isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32));
    if (d >= waypoint_capture_range)
        return;
    if (d <= last_waypoint_range && d >= waypoint_passed_range) {
        last_waypoint_range = d;
        return;
    }
    // Drawing away, or over it: passed.
    last_waypoint_range = 0x7FFFFFFF;
    waypoint_record* next = w->next;
    if (!next)
        return;
    record_waypoint_achieved(w);
    if (!played_landing_message && w->z > 0 && next->z <= 0) {
        play_cockpit_sound_effect(50);
        played_landing_message = 1;
    }
    if (!do_cap_handling(user_drone) && !model_use_carrier_stack_waypoints)
        user_drone->current_waypoint = next;
}

void initialise_avionics_systems()
{
    note_call("initialise_avionics_systems");
    initialise_next_waypoint();
    initialise_radar_modes();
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
    update_next_waypoint();
    check_weapon_selection_for_radar();
    update_radar_systems();
}

int32_t do_next_waypoint()
{
    if (!user_drone || !user_drone->current_waypoint)
        return 1;
    waypoint_record* next = user_drone->current_waypoint->next;
    user_drone->current_waypoint = next ? next : user_drone->first_waypoint;
    return 1;
}
// Of the displays only the up-front control's scratch pad is composed yet, in the two cockpit
// views, as the real drawing does.
void draw_avionics_displays()
{
    note_call("draw_avionics_displays");
    if (view_mode == 0 || view_mode == 21)
        draw_ufc();
}
void register_avionics_keys() { note_call("register_avionics_keys"); }
void draw_accelerated_time() { note_call("draw_accelerated_time"); }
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

void notify_user_missile_locked(weapon_round*, int32_t seconds)
{
    char detail[24];
    std::snprintf(detail, sizeof(detail), "%d s", seconds);
    note_call("notify_user_missile_locked", detail);
}

void notify_users_threat_warning_radar_tracked(target_handle*) { note_call("notify_users_threat_warning_radar_tracked"); }
int32_t latest_missile_impact_time;

} // namespace skarn
