// source/avionics/mfd/maverick.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"

namespace skarn {

// The Maverick page's zoom and seeker movement.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void mav_zoom_in();
void mav_zoom_out();
void mav_move_up();
void mav_move_down();
void mav_move_left();
void mav_move_right();

// The Maverick page (3) and its flight-start set-up; until the page is built it draws nothing.
void mfd_maverick(const mfd_viewport& viewport, int32_t side);
void initialise_mfd_maverick();

} // namespace skarn
