// source/avionics/views.cpp
#include "source/avionics/views.h"

namespace skarn {

int32_t view_mode;

int32_t view_moves;
int32_t gforce_blackout;

int32_t get_view_mode() { return view_mode; }
int32_t have_i_lost_control_due_to_gforce() { return gforce_blackout; }

} // namespace skarn
