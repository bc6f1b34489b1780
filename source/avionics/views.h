// source/avionics/views.h
#pragma once
#include <cstdint>

namespace skarn {

// The view the player looks through: 2 the drone view, 11 the crash view (the flight model
// stands still in it).
extern int32_t view_mode;
int32_t get_view_mode();
// 1 when the current view can be moved while Alt is held, 2 when the stick moves it.
extern int32_t view_moves;
// Non-zero while the pilot is blacked out; nothing blacks him out until the g-force effects exist.
extern int32_t gforce_blackout;
int32_t have_i_lost_control_due_to_gforce();

} // namespace skarn
