// source/avionics/mfd/flir.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct target_handle;
struct Flir;
struct vec3d;

// ---- The FLIR's laser spot ---------------------------------------------------------------------
// Until the FLIR page exists there is no spot: the laser-guided missiles find no target.

// The fixed-point target at the ground point the FLIR looks at; none.
target_handle* get_flir_laser_target();
// The terrain point the sensor looks at. Until the sensor is built it looks at nothing: the
// point is left 100 ft up, where no ground point lies.
void Flir__get_ground_point_flir_is_pointing_at(Flir* flir, vec3d* out);

// ---- The FLIR page's zoom and seeker buttons ------------------------------------------------
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void Mfd_flir_display__pushed_zoom_in();
void Mfd_flir_display__pushed_zoom_out();
void Mfd_flir_display__pushed_flir_move_up();
void Mfd_flir_display__pushed_flir_move_down();
void Mfd_flir_display__pushed_flir_move_left();
void Mfd_flir_display__pushed_flir_move_right();

// The FLIR page (11): its object, made anew each flight around the sensor. Until the page is
// built it draws nothing and the sensor stays powered off.
struct Mfd_flir_display {
    Flir* flir;
    int32_t dragging;
    int32_t last_x, last_y;
    mfd_key_set keys;
    int32_t declutter;
};
extern Mfd_flir_display* global_mfd_flir_display;
Mfd_flir_display* Mfd_flir_display__construct(Flir* sensor);
void Mfd_flir_display__destroy(Mfd_flir_display* display);
void Mfd_flir_display__draw(Mfd_flir_display* display, const mfd_viewport& viewport, int32_t side);
// The page's symbols over the video; the up-front control's FLIR display draws them too.
void Mfd_flir_display__draw_flir_indicators(Mfd_flir_display* display);

// ---- The FLIR's power switch ---------------------------------------------------------------------
// The cockpit switch's position and picture: 0 ON, 1 STBY, 2 OFF (2 at start). Until the sensor
// is built its power calls only note theirs.
extern int32_t flir_switch_image;
void Flir__switch_on(Flir* flir);
void Flir__switch_to_standby(Flir* flir);
void Flir__switch_off(Flir* flir);

} // namespace skarn
