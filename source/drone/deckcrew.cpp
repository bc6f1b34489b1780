// source/drone/deckcrew.cpp
#include "source/drone/deckcrew.h"

namespace skarn {

void articulate_because_visible(object_3d_instance*, int32_t) {}

} // namespace skarn
