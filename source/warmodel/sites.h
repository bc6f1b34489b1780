// source/warmodel/sites.h
#pragma once
#include <cstdint>

namespace skarn {

// The air-defence sites' step. Until the sites are built it does nothing.
void update_warring_ground_objects();

} // namespace skarn
