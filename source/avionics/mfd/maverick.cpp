// source/avionics/mfd/maverick.cpp
#include "source/avionics/mfd/maverick.h"

#include "source/calllog.h"

namespace skarn {

void mav_zoom_in() { note_call("mav_zoom_in"); }
void mav_zoom_out() { note_call("mav_zoom_out"); }
void mav_move_up() { note_call("mav_move_up"); }
void mav_move_down() { note_call("mav_move_down"); }
void mav_move_left() { note_call("mav_move_left"); }
void mav_move_right() { note_call("mav_move_right"); }

void mfd_maverick(const mfd_viewport&, int32_t) {}
void initialise_mfd_maverick() {}

} // namespace skarn
