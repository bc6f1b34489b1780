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
// The ground-mapping picture resized for the virtual cockpit's display and back.
void fudge_gmapping_radar_for_virtual_cockpit();
void unfudge_gmapping_radar_for_virtual_cockpit();

} // namespace skarn
