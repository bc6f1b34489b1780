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
// Stand-ins until the displays are built: each notes its call (source/calllog.h).
void generate_extern_mfd_resoltion_variables();
void initialise_mfd_check();

} // namespace skarn
