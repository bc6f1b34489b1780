// source/avionics/mfd/cai.cpp
#include "source/avionics/mfd/cai.h"

namespace skarn {

void display_cai() {}

} // namespace skarn
