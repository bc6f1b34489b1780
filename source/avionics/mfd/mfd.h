// source/avionics/mfd/mfd.h
#pragma once
#include <cstdint>

namespace skarn {

// The multi-function display pages.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
// The infrared sensor's display.
struct Flir {
    int32_t active;
    int32_t mode;               // operation mode, 0 free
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
// The ground-mapping picture resized for the virtual cockpit's display and back.
void fudge_gmapping_radar_for_virtual_cockpit();
void unfudge_gmapping_radar_for_virtual_cockpit();

// The pages each DDI shows, and the pages the avionics keys ask for.
enum : int32_t {
    mfd_page_radar = 2,
    mfd_page_maverick = 3,
    mfd_page_flir = 11,
    mfd_page_slam_seeker = 13,
};
// The DDIs' power modes: 0 off, 1 night, 2 day.
extern int32_t left_mfd_display_mode, right_mfd_display_mode;
// The moving map's range, world units; 0x1000000 at flight start.
extern int32_t moving_map_range;
void initialise_mfds();
// Both DDIs, each into its own texture in the virtual cockpit.
void draw_pilot_mfds();
void reset_mfd_3d_displays();

// The eight displays' rectangles in panorama pixels: 0 left DDI, 1 right DDI, 2 MPCD, 3 IFEI,
// 4 up-front control, 5 standby horizon, 6 RWR scope, 7 standby compass.
struct moveable_display {
    int32_t x, y, width, height;
    int32_t enabled;    // always 1
};
constexpr int32_t moveable_display_count = 8;
extern moveable_display moveable_displays[moveable_display_count];
// Until the layout file is read: the default layout of moveable_avionics, scaled by
// cockpit_multiplier.
void load_avionics_display_positions();
// The two DDIs floated over the outside views while show_mfds_on_outside_view is set: until the
// pages draw, nothing is drawn.
extern int32_t show_mfds_on_outside_view;
void draw_mfd_only();
int32_t toggle_extern_mfd_visibility(int32_t key_code);     // Ctrl+F3
// The DDIs' brightness and contrast knobs (0..1, start 0.5 and 0.9), their power-mode knobs
// (request 1 steps down, 2 up, 0 sets night) and the pointer's drag of the movable displays.
// Until the framework is built the knobs' values are only stored and the calls noted.
extern float mfd_left_brightness, mfd_right_brightness, mfd_left_contrast, mfd_right_contrast;
void toggle_left_mfd_display_mode(int32_t request);
void toggle_right_mfd_display_mode(int32_t request);
void move_avionics_display(int32_t dx, int32_t dy, int32_t buttons);
// Stand-ins until the displays are built: each notes its call (source/calllog.h).
void generate_extern_mfd_resoltion_variables();
void initialise_mfd_check();

} // namespace skarn
