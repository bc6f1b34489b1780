// source/avionics/mfd/mfd.h
#pragma once
#include <cstdint>

namespace skarn {

// The multi-function display pages.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
// The infrared sensor's display.
struct Flir {
    int32_t active;
};
extern Flir flir_display;
void Flir__update(Flir* flir);
void draw_mfd_3d_displays();
void register_mfd_keys();
void deinitialise_mfds();
// The stores page's mode lock (its M LCK key): 1 locks the page's mode. Until the page is
// built the switch is only stored.
extern int32_t mfd_sms_mode_lock;
void switch_mfd_sms_mode_lock(int32_t on);
// The page each DDI shows (2 radar, 3 Maverick, 4 HARM, 5 engine, 7 stores, 8 MENU, 9 checklist,
// 12 SLAM). Until the framework is built a page set is only stored.
extern int32_t pilot_lhs_mfd_mode, pilot_rhs_mfd_mode;
int32_t get_pilot_lhs_mfd_mode();
int32_t get_pilot_rhs_mfd_mode();
void set_pilot_lhs_mfd_mode(int32_t page);
void set_pilot_rhs_mfd_mode(int32_t page);
// The stores page's bomb delivery mode (0 AUTO, 1 CCIP, 2 manual) and its five release
// programmes, the selected one by number; until the page is built they are only stored.
extern int32_t temporary_con_delivery_mode;
struct sms_package {
    int32_t quantity;               // 1-10
    int32_t multiple;               // 1-2
    int32_t interval;               // ground feet between releases, 150-20000
};
constexpr int32_t sms_packages = 5;
extern sms_package the_sms_packages[sms_packages];
extern int32_t current_program_number;
// The Maverick and SLAM pages: the seeker's power, their clear-to-fire tests and the rounds
// they are told of. Until the pages are built nothing is clear to fire and each notice notes
// its call.
struct weapon_round;
void power_up_maverick_missile();
void power_down_maverick_missile();
int32_t clear_to_fire_ir_maverick();
int32_t clear_to_fire_slam();
void notify_mfd_maverick_of_weapon_launch(weapon_round* round);
void notify_mfd_slam_of_weapon_launch(weapon_round* round);
void notify_mfd_slam_of_weapon_destroyed(weapon_round* round);
void notify_mfd_slam_missile_of_weapon_destroyed(weapon_round* round);
// The HARM page's ground target (an emitting drone or a ground site, at most one) and its
// self-protect engagement; until the page is built there is none.
struct drone_record;
extern drone_record* harm_current_ground_target_drone;
extern void* harm_current_ground_target_gameplay_object;
extern int32_t found_a_sp_harm_threat;
// Sizes and allocates the ground-mapping radar picture at start-up.
void initialise_gmapping_radar();

} // namespace skarn
