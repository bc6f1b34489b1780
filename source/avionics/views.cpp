// source/avionics/views.cpp
#include "source/avionics/views.h"

namespace skarn {

int32_t view_mode;

int32_t get_view_mode() { return view_mode; }

} // namespace skarn
