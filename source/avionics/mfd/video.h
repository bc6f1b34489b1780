// source/avionics/mfd/video.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "source/avionics/mfd/mfd.h"

namespace skarn {

struct object_3d_instance;

// The monochrome sensor video of the FLIR, Maverick, SLAM seeker and up-front control pages.
// A page places a request while the avionics are drawn; the requests of one frame are rendered
// and copied into the cockpit picture (or the virtual cockpit's display texture) at the start
// of the next drawn frame, before the cockpit is drawn.
struct mfd_3d_display {
    int32_t active;                 // 1 for a request
    int32_t x, y, width, height;    // the page's viewport in cockpit-picture pixels
    viewpoint eye;                  // where the picture is rendered from
    float field_of_view;            // degrees
    int32_t resolution;             // 0 half (each rendered pixel doubled), 1 full
    int32_t range;                  // 0, 1, 2: visual range 4, 7 or 14 sectors (else 4)
    object_3d_instance* hidden_object;  // left out of the picture (the seeker's own missile)
    int32_t texture_slot;           // virtual-cockpit texture: 0 left DDI, 1 right, 2 the UFC
};
constexpr int32_t max_mfd_3d_displays = 5;
extern mfd_3d_display mfd_3d_displays[max_mfd_3d_displays];
extern int32_t num_active_mfd_3d_displays;
// The virtual-cockpit textures by texture slot.
extern const int32_t texturenums[3];

// Intensity: white hot (1, the start) or black hot (0); level and gain kept within 0-9.
extern int32_t mfd_3d_whitehot;
extern int32_t mfd_3d_level, mfd_3d_gain;
// The green ramp by rendered green intensity: 64 entries on a 5-6-5 screen, 32 on 5-5-5. The
// texture ramp holds the same intensities in the texture format's colours (GetRGBColour under
// UseTextureCols), for the virtual cockpit's textures.
constexpr int32_t mfd_3d_colours = 64;
extern uint16_t mfd_3d_colour_table[mfd_3d_colours];
extern uint16_t mfd_3d_texture_colour_table[mfd_3d_colours];
// The screen's green field: 0x07E0 on 5-6-5, 0x03E0 on 5-5-5; set when the ramp is rebuilt.
extern uint16_t greenify;
// The copy in progress: where it writes and where it reads.
extern uint16_t* mfd_3d_dest;
extern const uint16_t* mfd_3d_src;

// Flight start: no requests, level 1 and gain 9.
void initialise_mfd_3d_displays();
// Clears every request; the avionics drawing calls it before the pages are drawn.
void reset_mfd_3d_displays();
// A request for this frame (ignored while the cockpit is hidden or when all slots are taken).
void add_mfd_3d_display(const mfd_viewport& viewport, const viewpoint& eye, float field_of_view,
                        int32_t resolution, object_3d_instance* hidden_object, int32_t texture_slot,
                        int32_t range);
// Every drawn frame (the game loop), in views 0 and 21 only: each request rendered, then copied.
void draw_mfd_3d_displays();
// One request's 3D frame into the back buffer from its eye, with the reduced configuration.
void render_mfd_3d_display(int32_t slot);
// The back buffer's picture through the ramp into the panorama at the request's place, or in
// view 21 into its texture; nothing when the back buffer or the texture cannot be locked.
void copy_mfd_3d_display_to_cockpit(int32_t slot);
void copy_hires_mfd_3d_display_to_cockpit(int32_t slot);
void copy_lores_mfd_3d_display_to_cockpit(int32_t slot);

void set_mfd_3d_white_hot();
void set_mfd_3d_black_hot();
void set_mfd_3d_level_and_gain(int32_t level, int32_t gain);
void adjust_mfd_3d_level(int32_t delta);
void adjust_mfd_3d_gain(int32_t delta);
void set_mfd_3d_default_level_and_gain();
int32_t get_mfd_3d_level();
int32_t get_mfd_3d_gain();
// Level and gain clamped and stored, then the ramp from them.
void recalculate_mfd_3d_colours();
// Both ramps from intensity start to end (0..1).
void generate_mfd_3d_table(float start, float end);

} // namespace skarn
