// source/avionics/mfd/harm.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"    // harm_current_ground_target_drone and its site

namespace skarn {

struct drone_record;
struct gameplay_object;

// The HARM's ground target: an emitting drone or a ground site, at most one of them.
// Least form until the HARM page is built: the two are only stored.
// Stores the two; both none also clears the current target's kind.
void harm_make_target_current_ground_target(drone_record* drone, gameplay_object* site);

} // namespace skarn
