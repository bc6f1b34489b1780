// source/drone/dying.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// A destroyed aircraft falling; notes its call until the dying aircraft are built.
void update_dying_air_drone(drone_record* drone);

} // namespace skarn
