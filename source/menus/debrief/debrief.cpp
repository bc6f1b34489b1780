// source/menus/debrief/debrief.cpp
#include "source/menus/debrief/debrief.h"

namespace skarn {

void initialise_debrief() {}

} // namespace skarn
