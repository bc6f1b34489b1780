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
// Sizes and allocates the ground-mapping radar picture at start-up.
void initialise_gmapping_radar();

} // namespace skarn
