// source/avionics/mfd/flir.h
#pragma once

namespace skarn {

struct target_handle;

// ---- The FLIR's laser spot ---------------------------------------------------------------------
// Until the FLIR page exists there is no spot: the laser-guided missiles find no target.

// The fixed-point target at the ground point the FLIR looks at; none.
target_handle* get_flir_laser_target();

// ---- The FLIR page's zoom and seeker buttons ------------------------------------------------
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void Mfd_flir_display__pushed_zoom_in();
void Mfd_flir_display__pushed_zoom_out();
void Mfd_flir_display__pushed_flir_move_up();
void Mfd_flir_display__pushed_flir_move_down();
void Mfd_flir_display__pushed_flir_move_left();
void Mfd_flir_display__pushed_flir_move_right();

} // namespace skarn
