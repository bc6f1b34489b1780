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
// Sizes and allocates the ground-mapping radar picture at start-up.
void initialise_gmapping_radar();

// The pages each DDI shows, and the pages the avionics keys ask for.
enum : int32_t {
    mfd_page_radar = 2,
    mfd_page_maverick = 3,
    mfd_page_flir = 11,
    mfd_page_slam_seeker = 13,
};
extern int32_t pilot_lhs_mfd_mode, pilot_rhs_mfd_mode;
// The DDIs' power modes: 0 off, 1 night, 2 day.
extern int32_t left_mfd_display_mode, right_mfd_display_mode;
// The moving map's range, world units; 0x1000000 at flight start.
extern int32_t moving_map_range;
void initialise_mfds();
// Both DDIs, each into its own texture in the virtual cockpit.
void draw_pilot_mfds();
void reset_mfd_3d_displays();

} // namespace skarn
