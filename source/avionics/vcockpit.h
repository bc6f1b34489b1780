// source/avionics/vcockpit.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"

namespace skarn {

struct screen_record;

// The panoramic cockpit: the cockpit pictures' mix on a screen of its own, scrolled with the
// pilot's head and copied behind the displays each frame in the front view.
// Stand-ins until it is built: each notes its call (source/calllog.h).
// The cockpit graphics and the virtual cockpit's look presets, loaded at start-up.
void load_virtual_cockpit();
// The panorama screen that receives the mix (none until the cockpit graphics are built).
extern screen_record* pilots_panoramic_cockpit;
// 1 while the front view shows the cockpit's displays (the pilot does not look away); 1 until
// the panorama scrolls.
extern int32_t cockpit_visible;
void draw_cockpit_display_bezels();
// The padlock's target scan, each step; it notes nothing.
void scan_padlock_targets();

// Starts a cockpit shake from the start to the end power (pixels) over the duration (ticks), the
// x fraction scaling the sideways part; with powers 0 it stops any shake. Until the panorama
// shakes, each call is noted with its values.
void wobble_cockpit_now(int32_t start_power, int32_t end_power, int32_t duration, double x_fraction = 1.0);

void initialise_virtual_cockpit();
void reset_virtual_cockpit();
void draw_virtual_cockpit();
void deinitialise_cockpits();
void register_cockpit_keys();

// The eye of the front and cinematic views, and of the onboard, check and virtual-cockpit views.
extern viewpoint head_vp;
// Per frame in views 0 and 3: the head viewpoint from the aircraft's. Until the panorama is built
// the head sits at the cockpit's eye (0, 3456, 736) looking ahead.
void process_virtual_cockpit();
// head_vp = the aircraft's viewpoint moved by x, y, z along its right, forward and up axes and
// turned by heading, pitch and roll in front of the aircraft's orientation.
void make_special_head(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch, binary_angle roll);

} // namespace skarn
