// source/avionics/mfd/mfd.cpp
#include "source/avionics/mfd/mfd.h"

#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/calllog.h"

namespace skarn {

Flir flir_display;

void Flir__update(Flir* flir)
{
    (void)flir;
    note_call("Flir__update");
}

void draw_mfd_3d_displays() { note_call("draw_mfd_3d_displays"); }
void register_mfd_keys() { note_call("register_mfd_keys"); }
void deinitialise_mfds() { note_call("deinitialise_mfds"); }
int32_t mfd_sms_mode_lock;
void switch_mfd_sms_mode_lock(int32_t on) { mfd_sms_mode_lock = on ? 1 : 0; }
int32_t pilot_lhs_mfd_mode = 9, pilot_rhs_mfd_mode = 5;
int32_t get_pilot_lhs_mfd_mode() { return pilot_lhs_mfd_mode; }
int32_t get_pilot_rhs_mfd_mode() { return pilot_rhs_mfd_mode; }
void set_pilot_lhs_mfd_mode(int32_t page) { pilot_lhs_mfd_mode = page; }
void set_pilot_rhs_mfd_mode(int32_t page) { pilot_rhs_mfd_mode = page; }
int32_t temporary_con_delivery_mode = 1;
sms_package the_sms_packages[sms_packages];
int32_t current_program_number;
void power_up_maverick_missile() { note_call("power_up_maverick_missile"); }
void power_down_maverick_missile() { note_call("power_down_maverick_missile"); }
int32_t clear_to_fire_ir_maverick() { return 0; }
int32_t clear_to_fire_slam() { return 0; }
void notify_mfd_maverick_of_weapon_launch(weapon_round*) { note_call("notify_mfd_maverick_of_weapon_launch"); }
void notify_mfd_slam_of_weapon_launch(weapon_round*) { note_call("notify_mfd_slam_of_weapon_launch"); }
void notify_mfd_slam_of_weapon_destroyed(weapon_round*) { note_call("notify_mfd_slam_of_weapon_destroyed"); }
void notify_mfd_slam_missile_of_weapon_destroyed(weapon_round*)
{
    note_call("notify_mfd_slam_missile_of_weapon_destroyed");
}
drone_record* harm_current_ground_target_drone;
void* harm_current_ground_target_gameplay_object;
int32_t found_a_sp_harm_threat;
void initialise_gmapping_radar() { note_call("initialise_gmapping_radar"); }
void fudge_gmapping_radar_for_virtual_cockpit() { note_call("fudge_gmapping_radar_for_virtual_cockpit"); }
void unfudge_gmapping_radar_for_virtual_cockpit() { note_call("unfudge_gmapping_radar_for_virtual_cockpit"); }

int32_t left_mfd_display_mode = 2, right_mfd_display_mode = 2;
int32_t moving_map_range;

void initialise_mfds()
{
    note_call("initialise_mfds");
    left_mfd_display_mode = right_mfd_display_mode = 2;
}
void draw_pilot_mfds() { note_call("draw_pilot_mfds"); }
void reset_mfd_3d_displays() { note_call("reset_mfd_3d_displays"); }

moveable_display moveable_displays[moveable_display_count];

// The two layouts in 640 x 480 units: fixed in the panel, and floating over the outside view.
static constexpr int32_t default_display_layouts[2][moveable_display_count][4] = {
    {{367, 392, 141, 141}, {771, 392, 141, 141}, {552, 582, 176, 175}, {407, 569, 116, 89},
     {550, 347, 180, 141}, {758, 562, 70, 72}, {842, 566, 64, 64}, {932, 525, 40, 40}},
    {{10, 10, 140, 140}, {300, 10, 140, 140}, {10, 200, 174, 174}, {400, 10, 114, 86},
     {400, 300, 180, 141}, {550, 10, 70, 72}, {550, 100, 64, 64}, {550, 200, 40, 40}},
};

void load_avionics_display_positions()
{
    note_call("load_avionics_display_positions");
    const auto& layout = default_display_layouts[moveable_avionics ? 1 : 0];
    for (int32_t i = 0; i < moveable_display_count; i++) {
        moveable_display& d = moveable_displays[i];
        d.x = cockpit_scaled(layout[i][0]);
        d.y = cockpit_scaled(layout[i][1]);
        d.width = cockpit_scaled(layout[i][2]);
        d.height = cockpit_scaled(layout[i][3]) + (i == 2 ? 1 : 0);
        d.enabled = 1;
    }
}

int32_t show_mfds_on_outside_view;

void draw_mfd_only()
{
    if (!show_mfds_on_outside_view)
        return;
    note_call("draw_mfd_only");
}

int32_t toggle_extern_mfd_visibility(int32_t)
{
    show_mfds_on_outside_view = !show_mfds_on_outside_view;
    return 1;
}

void generate_extern_mfd_resoltion_variables() { note_call("generate_extern_mfd_resoltion_variables"); }
void initialise_mfd_check() { note_call("initialise_mfd_check"); }

float mfd_left_brightness = 0.5f, mfd_right_brightness = 0.5f, mfd_left_contrast = 0.9f, mfd_right_contrast = 0.9f;
void toggle_left_mfd_display_mode(int32_t) { note_call("toggle_left_mfd_display_mode"); }
void toggle_right_mfd_display_mode(int32_t) { note_call("toggle_right_mfd_display_mode"); }
void move_avionics_display(int32_t, int32_t, int32_t) { note_call("move_avionics_display"); }

} // namespace skarn
