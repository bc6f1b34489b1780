// source/avionics/mfd/video.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "source/avionics/mfd/mfd.h"

namespace skarn {

struct object_3d_instance;

// The monochrome sensor video of the FLIR, Maverick, SLAM seeker and up-front control pages.
// A page places a request while the avionics are drawn; the requests of one frame are rendered
// and copied into the cockpit picture at the start of the next drawn frame.
struct mfd_3d_display {
    int32_t active;                 // 1 for a request
    int32_t x, y, width, height;    // the page's viewport in cockpit-picture pixels
    viewpoint eye;                  // where the picture is rendered from
    float field_of_view;            // degrees
    int32_t resolution;             // 0 half (each rendered pixel doubled), 1 full
    int32_t range;                  // 0, 1, 2: visual range 4, 7 or 14 sectors
    object_3d_instance* hidden_object;  // left out of the picture (the seeker's own missile)
    int32_t texture_slot;           // virtual-cockpit texture: 0 left DDI, 1 right, 2 the UFC
};
constexpr int32_t max_mfd_3d_displays = 5;
extern mfd_3d_display mfd_3d_displays[max_mfd_3d_displays];
extern int32_t num_active_mfd_3d_displays;

// Flight start: no requests, level 1 and gain 9.
void initialise_mfd_3d_displays();
// Clears every request; the avionics drawing calls it before the pages are drawn.
void reset_mfd_3d_displays();
// A request for this frame (ignored while the cockpit is hidden or when all slots are taken).
void add_mfd_3d_display(const mfd_viewport& viewport, const viewpoint& eye, float field_of_view,
                        int32_t resolution, object_3d_instance* hidden_object, int32_t texture_slot,
                        int32_t range);

// White hot (1, the program's start) or black hot (0); until the renderer is built only the
// choice is kept.
extern int32_t mfd_3d_whitehot;
void set_mfd_3d_white_hot();
void set_mfd_3d_black_hot();

} // namespace skarn
