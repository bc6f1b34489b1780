// source/avionics/mfd/mfd.cpp
#include "source/avionics/mfd/mfd.h"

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

} // namespace skarn
