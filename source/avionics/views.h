// source/avionics/views.h
#pragma once
#include <cstdint>

namespace skarn {

// The view the player looks through: 2 the drone view, 11 the crash view (the flight model
// stands still in it).
extern int32_t view_mode;
int32_t get_view_mode();

} // namespace skarn
