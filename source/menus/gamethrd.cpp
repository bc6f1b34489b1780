// source/menus/gamethrd.cpp
#include "source/menus/gamethrd.h"

namespace skarn {

int32_t die_flag;
int32_t start_heading, start_pitch, start_roll;

} // namespace skarn
