// source/avionics/mfd/maverick.h
#pragma once

namespace skarn {

// The Maverick page's zoom and seeker movement.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void mav_zoom_in();
void mav_zoom_out();
void mav_move_up();
void mav_move_down();
void mav_move_left();
void mav_move_right();

} // namespace skarn
