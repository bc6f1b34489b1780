// source/warmodel/sites.cpp
#include "source/warmodel/sites.h"

namespace skarn {

void update_warring_ground_objects() {}

} // namespace skarn
